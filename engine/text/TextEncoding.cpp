/*
 * Converts between UTF-8 and UTF-16 without ever failing: malformed input turns into replacement
 * characters and decoding carries on. Going to UTF-16, the lead byte fixes the sequence length and
 * the smallest value allowed, the continuation bytes are gathered, and the result is checked
 * before it is appended. Going back, surrogate pairs are joined first and then written as one to
 * four bytes.
 */
#include "engine/text/TextEncoding.h"

#include <cstdint>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Length of the sequence a lead byte announces and the smallest code point it
// may encode (anything below is an overlong form); 0 for a byte that cannot lead.
int SequenceLength(uint8_t lead, uint32_t& minimum)
{
    if (lead < 0x80) { minimum = 0; return 1; }
    // 0xC0 and 0xC1 are left out because two-byte forms led by them could only encode values below
    // 0x80.
    if (lead >= 0xC2 && lead < 0xE0) { minimum = 0x80; return 2; }
    if (lead >= 0xE0 && lead < 0xF0) { minimum = 0x800; return 3; }
    if (lead >= 0xF0 && lead < 0xF5) { minimum = 0x10000; return 4; }
    return 0;
}

void AppendCodePoint(std::u16string& out, uint32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
        return;
    }
    // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give 0xD83D and the lower ten, 0x200, give
    // 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

std::u16string Utf8ToWide(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        uint8_t lead = static_cast<uint8_t>(text[i]);
        uint32_t minimum = 0;
        int length = SequenceLength(lead, minimum);
        if (length == 1) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text is refused here, so the loop below never reads
        // past it.
        bool valid = length > 0 && i + length <= text.size();
        // The mask strips the length marker from the lead byte, leaving 5, 4 or 3 payload bits for
        // lengths 2, 3 and 4.
        uint32_t cp = length > 0 ? lead & (0x7F >> length) : 0;
        for (int k = 1; valid && k < length; ++k) {
            uint8_t next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                valid = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // The bytes E0 80 80 are well formed but decode to 0, below the minimum 0x800, so they are
        // rejected; each of the three then yields its own replacement.
        if (valid && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)))
            valid = false;
        if (!valid) {
            // One replacement per offending byte; the bytes after it are read again.
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        AppendCodePoint(out, cp);
        i += length;
    }
    return out;
}

std::string WideToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t unit = text[i];
        // The bound on i + 1 comes first, so a high surrogate ending the text falls through to the
        // replacement branch.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size()
            && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}
