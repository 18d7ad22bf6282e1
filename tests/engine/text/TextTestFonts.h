#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/text/BftFormat.h"
#include "engine/text/TFontManager.h"

// A font image whose pages have a glyph for every printable ASCII code, each
// `advance` pixels wide, and a line height equal to the page id: layouts on it
// are easy to work out by hand.
inline SBftFile MakeUniformFont(std::initializer_list<int> ids, int advance = 10)
{
    SBftFile file;
    for (int id : ids) {
        SBftPage page;
        page.id = static_cast<uint32_t>(id);
        page.textureName = "page" + std::to_string(id);
        page.lineHeight = static_cast<uint16_t>(id);
        for (int code = 32; code < 127; ++code) {
            SBftGlyph glyph;
            glyph.code = static_cast<uint16_t>(code);
            glyph.advance = static_cast<uint16_t>(advance);
            glyph.uLeft = (code - 32) / 95.0f;
            glyph.uRight = (code - 31) / 95.0f;
            glyph.vBottom = 1.0f;
            page.glyphs.push_back(glyph);
        }
        file.pages.push_back(page);
    }
    return file;
}

inline std::vector<uint8_t> MakeUniformFontBytes(std::initializer_list<int> ids, int advance = 10)
{
    std::vector<uint8_t> bytes;
    WriteBft(bytes, MakeUniformFont(ids, advance));
    return bytes;
}

inline void AddUniformFont(TFontManager& manager, const std::string& name, std::initializer_list<int> ids,
                           int advance = 10)
{
    std::vector<uint8_t> bytes = MakeUniformFontBytes(ids, advance);
    manager.AddFont(name, bytes.data(), bytes.size());
}
