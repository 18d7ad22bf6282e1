#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The ".bft" bitmap-font file: a u32 payload length, then the payload, all
// little-endian. Payload: u32 page count; per page its u32 id (the font size),
// the page picture's name as a binary-buffer string (u16 length counting the
// stored NUL, the bytes, the NUL), u32 glyph count, u16 line height, then one
// 20-byte record per glyph: u16 UTF-16 code, u16 advance, f32 uLeft, uRight,
// vTop, vBottom.

struct SBftGlyph {
    uint16_t code = 0;
    uint16_t advance = 0;
    float uLeft = 0, uRight = 0, vTop = 0, vBottom = 0;
};

struct SBftPage {
    uint32_t id = 0;
    std::string textureName;
    uint16_t lineHeight = 0;
    std::vector<SBftGlyph> glyphs;
};

struct SBftFile {
    std::vector<SBftPage> pages;
};

constexpr size_t kBftGlyphBytes = 20;

// Reads a whole file image. False, with one line on standard error naming
// `what`, when the image is empty or shorter than its length prefix or any
// count or string inside it claims; nothing is ever read past `size`. Bytes
// after the announced payload are ignored.
bool ReadBft(const uint8_t* data, size_t size, SBftFile& out, const char* what = "font");
// Appends the file image of `font`, length prefix included.
void WriteBft(std::vector<uint8_t>& out, const SBftFile& font);
