#include "engine/data/NumberRead.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/data/TXmlNode.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TMath.h"

namespace {
// What a text holds beside the number read from it: nothing (spaces aside),
// no number at all, or more. The empty text holds nothing.
enum class ENumberText { kNumber, kNoNumber, kMore };

ENumberText Shape(const std::string& text, size_t used)
{
    if (used == 0)
        return text.empty() ? ENumberText::kNumber : ENumberText::kNoNumber;
    for (size_t i = used; i < text.size(); ++i)
        if (!std::isspace(static_cast<unsigned char>(text[i])))
            return ENumberText::kMore;
    return ENumberText::kNumber;
}

// Says what a text was made into: once in the run of the program for what it
// is read as (the reader, the name and the attribute, which name the file and
// the element) and the text itself, however many builds, objects or readers
// read it.
void SayOnce(const char* reader, const std::string& name, const std::string& attribute, const std::string& text,
             const std::string& fault, double used)
{
    std::string key = reader;
    for (const std::string* part : {&name, &attribute, &text})
        key += '\0' + *part;
    LogErrorOnceFor(key, "%s %s: %s %s %s: %g is used", reader, name.c_str(), attribute.c_str(), text.c_str(),
                    fault.c_str(), used);
}
} // namespace

double ReadNumber(const char* reader, const std::string& name, const std::string& attribute, const std::string& text,
                  SNumberRange range)
{
    size_t used = 0;
    const double value = ParseDouble(text, used);
    if (!std::isfinite(value)) {
        const double kept = std::clamp(0.0, range.least, range.most);
        SayOnce(reader, name, attribute, text, "is no finite number", kept);
        return kept;
    }
    // A mistyped number still reads as atof reads it; the line says what was made of it.
    const double kept = std::clamp(value, range.least, range.most);
    const ENumberText shape = Shape(text, used);
    if (shape == ENumberText::kNoNumber)
        SayOnce(reader, name, attribute, text, "is no number", kept);
    else if (shape == ENumberText::kMore)
        SayOnce(reader, name, attribute, text, "holds more than a number", kept);
    else if (kept != value)
        SayOnce(reader, name, attribute, text, Format("lies outside %g .. %g", range.least, range.most), kept);
    return kept;
}

int ReadWhole(const char* reader, const std::string& name, const std::string& attribute, const std::string& text,
              SNumberRange range)
{
    return TruncToInt(ReadNumber(reader, name, attribute, text, range));
}

double ReadPositive(const char* reader, const std::string& name, const std::string& attribute,
                    const std::string& text, SNumberRange range, double fallback)
{
    if (text.empty())
        return fallback;
    const double value = ParseDouble(text);
    if (value > 0 && std::isfinite(value))
        return ReadNumber(reader, name, attribute, text, range);
    SayOnce(reader, name, attribute, text, "is no number above 0", fallback);
    return fallback;
}

std::string NamedAttribute(const std::string& id, const std::string& attribute)
{
    return id.empty() ? attribute : id + " " + attribute;
}

double ReadNumber(const char* reader, const std::string& name, const TXmlNode& element, const char* attribute,
                  SNumberRange range)
{
    // An element that the line already names (a model by its id) is not named twice.
    const std::string id = element.GetAttribute("id");
    return ReadNumber(reader, name, id == name ? std::string(attribute) : NamedAttribute(id, attribute),
                      element.GetAttribute(attribute), range);
}

int ReadWhole(const char* reader, const std::string& name, const TXmlNode& element, const char* attribute,
              SNumberRange range)
{
    return TruncToInt(ReadNumber(reader, name, element, attribute, range));
}

double ReadNumberOr(const char* reader, const std::string& name, const TXmlNode& element, const char* attribute,
                    SNumberRange range, double fallback)
{
    return element.GetAttribute(attribute).empty() ? fallback : ReadNumber(reader, name, element, attribute, range);
}
