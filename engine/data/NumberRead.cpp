#include "engine/data/NumberRead.h"

#include <algorithm>
#include <cmath>

#include "engine/data/TXmlNode.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TMath.h"

double ReadNumber(const char* reader, const std::string& name, const std::string& attribute, const std::string& text,
                  SNumberRange range)
{
    const double value = ParseDouble(text);
    if (!std::isfinite(value)) {
        const double used = std::clamp(0.0, range.least, range.most);
        LogError("%s %s: %s %s is no finite number: %g is used", reader, name.c_str(), attribute.c_str(),
                 text.c_str(), used);
        return used;
    }
    if (value < range.least || value > range.most) {
        const double used = std::clamp(value, range.least, range.most);
        LogError("%s %s: %s %s lies outside %g .. %g: %g is used", reader, name.c_str(), attribute.c_str(),
                 text.c_str(), range.least, range.most, used);
        return used;
    }
    return value;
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
