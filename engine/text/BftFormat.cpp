/*
 * Turns a font file image into pages of glyphs and back. Reading checks the announced payload
 * length against the bytes present, then hands just that payload to a cursor that the remaining
 * fields go through, so a short file ends in a failed read. Counts are weighed against the bytes
 * left before memory is set aside for them. Writing appends the same fields in the same order and
 * fills in the length last.
 */
#include "engine/text/BftFormat.h"

#include <cstring>

#include "engine/util/Log.h"

namespace {

// A cursor over borrowed bytes whose reads fail, rather than overrun, at the end.
class TBftReader {
public:
    TBftReader(const uint8_t* data, size_t size) : data(data), size(size) {}

    size_t Remaining() const { return size - position; }

    template <typename T>
    bool Read(T& value)
    {
        if (Remaining() < sizeof(T))
            return false;
        // Copied with memcpy because the position need not be aligned for T; the bytes are taken
        // in host order, which matches the file on a little-endian machine.
        std::memcpy(&value, data + position, sizeof(T));
        position += sizeof(T);
        return true;
    }

    bool ReadString(std::string& value)
    {
        uint16_t length = 0;
        // A length of 0 cannot even hold the NUL, and would turn the limit length - 1 below into a
        // huge number.
        if (!Read(length) || length == 0 || Remaining() < length)
            return false;
        // The stored NUL ends the text, as it does for every binary-buffer string.
        const char* text = reinterpret_cast<const char*>(data + position);
        value.assign(text, strnlen(text, length - 1));
        // For a length of 6 at most 5 characters are kept, yet the position moves by all 6, even
        // past an early NUL, so the next field lines up.
        position += length;
        return true;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

template <typename T>
void Put(std::vector<uint8_t>& out, T value)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

bool ReadGlyph(TBftReader& in, SBftGlyph& glyph)
{
    // The && chain reads left to right, so the order written here is the order in the file.
    return in.Read(glyph.code) && in.Read(glyph.advance) && in.Read(glyph.uLeft)
        && in.Read(glyph.uRight) && in.Read(glyph.vTop) && in.Read(glyph.vBottom);
}

bool ReadPage(TBftReader& in, SBftPage& page)
{
    uint32_t glyphCount = 0;
    if (!in.Read(page.id) || !in.ReadString(page.textureName) || !in.Read(glyphCount)
        || !in.Read(page.lineHeight))
        return false;
    // Checked before reserving, so a corrupt count cannot ask for gigabytes.
    if (glyphCount > in.Remaining() / kBftGlyphBytes)
        return false;
    // With 45 bytes left, a count above 2 has already been refused.
    page.glyphs.resize(glyphCount);
    for (SBftGlyph& glyph : page.glyphs) {
        if (!ReadGlyph(in, glyph))
            return false;
    }
    return true;
}

} // namespace

bool ReadBft(const uint8_t* data, size_t size, SBftFile& out, const char* what)
{
    out.pages.clear();
    uint32_t payload = 0;
    if (size < sizeof(payload)) {
        LogError("fonts: %s: file is empty or truncated", what);
        return false;
    }
    std::memcpy(&payload, data, sizeof(payload));
    // At least 4 bytes are present here, so the subtraction cannot wrap.
    if (payload > size - sizeof(payload)) {
        LogError("fonts: %s: file is truncated (%u bytes announced, %zu present)", what, payload,
                 size - sizeof(payload));
        return false;
    }
    TBftReader in(data + sizeof(payload), payload);
    uint32_t pageCount = 0;
    // A page takes at least 13 bytes (id, a one-byte string, counts), which bounds
    // the count before anything is allocated.
    if (!in.Read(pageCount) || pageCount > in.Remaining() / 13) {
        LogError("fonts: %s: page count larger than the file", what);
        return false;
    }
    out.pages.resize(pageCount);
    for (SBftPage& page : out.pages) {
        if (!ReadPage(in, page)) {
            LogError("fonts: %s: page %zu is truncated", what, static_cast<size_t>(&page - out.pages.data()));
            // The pages read so far are dropped too, so a failed read leaves out empty.
            out.pages.clear();
            return false;
        }
    }
    return true;
}

void WriteBft(std::vector<uint8_t>& out, const SBftFile& font)
{
    // An offset rather than a pointer marks the length field, because out may already hold data
    // and can move as it grows.
    size_t start = out.size();
    Put<uint32_t>(out, 0);
    Put<uint32_t>(out, static_cast<uint32_t>(font.pages.size()));
    for (const SBftPage& page : font.pages) {
        Put<uint32_t>(out, page.id);
        Put<uint16_t>(out, static_cast<uint16_t>(page.textureName.size() + 1));
        out.insert(out.end(), page.textureName.begin(), page.textureName.end());
        out.push_back(0);
        Put<uint32_t>(out, static_cast<uint32_t>(page.glyphs.size()));
        Put<uint16_t>(out, page.lineHeight);
        for (const SBftGlyph& g : page.glyphs) {
            // Put takes its width from the field's type, so changing a type in SBftGlyph changes
            // the file layout.
            Put(out, g.code);
            Put(out, g.advance);
            Put(out, g.uLeft);
            Put(out, g.uRight);
            Put(out, g.vTop);
            Put(out, g.vBottom);
        }
    }
    // The length leaves out its own 4 bytes: a font without pages takes 8 bytes and announces 4.
    uint32_t payload = static_cast<uint32_t>(out.size() - start - sizeof(uint32_t));
    std::memcpy(out.data() + start, &payload, sizeof(payload));
}
