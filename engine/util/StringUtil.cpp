/*
 * Parses and prints numbers under a fixed C locale and offers small string helpers. Both
 * formatting functions go through FormatC, which swaps the calling thread's locale for the
 * duration of one call, and the string parsers end in the same strtod_l call. As a result the
 * decimal separator stays a point whatever the user's settings.
 */
#include "engine/util/StringUtil.h"

#include <cctype>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "engine/util/TMath.h"

namespace {
locale_t CLocale()
{
    // Made once and kept for the whole run, as every parse and format call uses it.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

// vsnprintf in the C locale, whatever locale the process or thread has.
int FormatC(char* buf, size_t size, const char* format, va_list args)
{
    // uselocale affects the calling thread alone, so other threads keep their locale; the old one
    // must be put back before returning.
    locale_t old = uselocale(CLocale());
    int n = std::vsnprintf(buf, size, format, args);
    uselocale(old);
    return n;
}
} // namespace

double ParseDouble(const char* s)
{
    if (!s)
        return 0.0;
    return strtod_l(s, nullptr, CLocale());
}

double ParseDouble(const std::string& s, size_t& used)
{
    char* end = nullptr;
    const double value = strtod_l(s.c_str(), &end, CLocale());
    // strtod_l leaves end at the start when it finds no number, which makes this 0; "12px" gives
    // the value 12 and 2 bytes used.
    used = static_cast<size_t>(end - s.c_str());
    return value;
}

double ParseDouble(const std::string& s)
{
    size_t used = 0;
    return ParseDouble(s, used);
}

int StringToInt(const std::string& s)
{
    // Out-of-range values saturate instead of overflowing the conversion.
    return TruncToInt(ParseDouble(s));
}

float StringToFloat(const std::string& s) { return static_cast<float>(ParseDouble(s)); }

std::string& AppendInt(std::string& s, int n)
{
    s += std::to_string(n);
    return s;
}

std::string IntToString(int n) { return std::to_string(n); }

std::string CharToString(char c) { return std::string(1, c); }

std::string StringFromCString(const char* p) { return p ? std::string(p) : std::string(); }

int FindSubstring(const std::string& s, const std::string& needle)
{
    size_t pos = s.find(needle);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

std::string FormatString(std::string& out, const char* format, ...)
{
    char buf[1024];
    va_list args;
    va_start(args, format);
    int n = FormatC(buf, sizeof(buf), format, args);
    va_end(args);
    // A return value equal to the buffer size already means truncation, because the terminating
    // NUL needs a byte too.
    if (n < 0 || n >= static_cast<int>(sizeof(buf)))
        return std::string();
    out.assign(buf, static_cast<size_t>(n));
    return out;
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The first FormatC call uses up args, so a second pass needs its own copy, taken beforehand.
    va_copy(again, args);
    char small[256];
    int n = FormatC(small, sizeof(small), format, args);
    va_end(args);
    std::string out;
    if (n >= 0 && n < static_cast<int>(sizeof(small))) {
        out.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
        // One byte extra makes room for the NUL that vsnprintf writes; a 300-character result is
        // printed into 301 bytes and then trimmed back to 300.
        out.resize(static_cast<size_t>(n) + 1);
        FormatC(out.data(), out.size(), format, again);
        out.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}

void ReplaceAll(std::string& target, const std::string& search, const std::string& replacement)
{
    // find reports an empty search text at position 0 every time, so the loop would never end.
    if (search.empty())
        return;
    bool once = replacement.find(search) != std::string::npos;
    size_t pos;
    // Searching from the start also catches matches that a replacement has just formed: "aaaa"
    // with "aa" replaced by "a" shrinks step by step to "a".
    while ((pos = target.find(search)) != std::string::npos) {
        target.replace(pos, search.size(), replacement);
        if (once)
            break;
    }
}

std::string ToLowerAscii(std::string s)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
