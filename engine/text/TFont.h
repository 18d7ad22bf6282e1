#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/util/TSafePointer.h"

struct SBftFile;
struct SBftPage;
class TTexture;
class TTextStyle;
class TTextLayout;

// One glyph cell on a page picture: `advance` wide, `lineHeight` high, drawn at
// the pen without bearing or kerning.
struct TGlyph {
    float uLeft = 0, uRight = 0, vTop = 0, vBottom = 0;
    uint16_t advance = 0;
    uint16_t lineHeight = 0;
};

// One size of a font: its glyphs and the picture they are cut from, fetched at
// first use.
class TFontPage {
public:
    TFontPage();
    ~TFontPage();

    void Load(const SBftPage& source, int id);
    // Null when the page has no glyph for the code.
    const TGlyph* FindGlyph(uint16_t code) const;
    int GetLineHeight() const { return lineHeight; }
    // Sum of the advances; units without a glyph take no room.
    int MeasureWord(const std::u16string& word) const;

    uint8_t textureLoaded = 0;
    int id = 0;
    std::string textureName;
    TSafePointer<TTexture*> texture;
    std::map<uint16_t, TGlyph> glyphs;
    uint16_t lineHeight = 0;
};

// A bitmap font: its pages by size. Immutable once loaded, apart from the page
// pictures fetched on first use.
class TFont {
public:
    // Pages whose id repeats keep the first; the name is set last.
    void Load(const SBftFile& source, const std::string& fontName);

    // Null for a font without pages.
    const TFontPage* SmallestPage() const;
    TFontPage* FindPage(int pageId) const;

    // Picks the page for the style and lays the text out on it: the page nearest
    // the wanted size, smaller ones while the text does not fit, larger ones
    // while it fits when the style asks for automatic size. Clamps the style's
    // size to the largest page. Null (and the style's outputs untouched but for
    // that clamp) when no page fits; otherwise `usedPage` is the page chosen.
    std::unique_ptr<TTextLayout> Layout(TTextStyle& style, const std::string& text,
                                        TFontPage*& usedPage) const;

    std::set<int> pageIds;
    std::string name;
    std::map<int, std::unique_ptr<TFontPage>> pages;
};
