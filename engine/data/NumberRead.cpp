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
} // namespace

double ReadNumber(const char* reader, const std::string& name, const std::string& attribute, const std::string& text,
                  SNumberRange range)
{
    size_t used = 0;
    const double value = ParseDouble(text, used);
    if (!std::isfinite(value)) {
        const double kept = std::clamp(0.0, range.least, range.most);
        LogError("%s %s: %s %s is no finite number: %g is used", reader, name.c_str(), attribute.c_str(),
                 text.c_str(), kept);
        return kept;
    }
    // A mistyped number still reads as atof reads it; the line says what was made of it.
    const double kept = std::clamp(value, range.least, range.most);
    const ENumberText shape = Shape(text, used);
    if (shape == ENumberText::kNoNumber)
        LogError("%s %s: %s %s is no number: %g is used", reader, name.c_str(), attribute.c_str(), text.c_str(),
                 kept);
    else if (shape == ENumberText::kMore)
        LogError("%s %s: %s %s holds more than a number: %g is used", reader, name.c_str(), attribute.c_str(),
                 text.c_str(), kept);
    else if (kept != value)
        LogError("%s %s: %s %s lies outside %g .. %g: %g is used", reader, name.c_str(), attribute.c_str(),
                 text.c_str(), range.least, range.most, kept);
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
    LogError("%s %s: %s %s is no number above 0: %g is used", reader, name.c_str(), attribute.c_str(), text.c_str(),
             fallback);
    return fallback;
}

double TRereadNumber::Read(const char* reader, const std::string& name, const std::string& attribute,
                           const std::string& text, SNumberRange range)
{
    if (!read || text != lastText) {
        lastValue = ReadNumber(reader, name, attribute, text, range);
        lastText = text;
        read = true;
    }
    return lastValue;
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
