#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/TTextStyle.h"
#include "engine/util/TSafePointer.h"

class TFontPage;
class TTexture;
struct TGlyph;

// One glyph cell placed in the text's texture: the rectangle in texture pixels,
// its texture coordinates on the page picture and the vertex colour (ARGB).
struct SGlyphQuad {
    float x = 0, y = 0, w = 0, h = 0;
    float uLeft = 0, vTop = 0, uRight = 0, vBottom = 0;
    uint32_t color = 0;
};

struct STextWord {
    std::u16string units;
    int width = 0;
};

// The laid-out text of one attempt on one page; lives only while a text is
// rendered. Words are cut at spaces (each space is a word of its own) and at
// the tag "<br>"; "<t>" inserts two spaces; any other '<' is dropped.
class TTextLayout {
public:
    explicit TTextLayout(const TTextStyle& style);

    // Cuts the text into words and lines, aligns them and makes the glyph
    // quads. False when the text does not fit the box on this page.
    bool Build(const std::u16string& text, const TFontPage& page);

    // A word of exactly the four units "<br>".
    static bool IsBreakTag(const STextWord& word);

    // Fetches the page picture on first use, then draws the quads into
    // `target`, (re)made as a render target of the texture size when it is
    // empty or of another size. Its cache name is the style's texture id, or
    // the text itself for "auto".
    void RenderToTexture(TFontPage& page, TSafePointer<TTexture*>& target, const std::string& text);

    int textureWidth = 0, textureHeight = 0;
    int originX = 0, originY = 0;
    int penX = 0, penY = 0;
    int boxWidth = 0, boxHeight = 0;
    int maxLineWidth = 0, totalHeight = 0;
    uint8_t wrap = 1;
    uint8_t lineStartedByBreak = 1;
    std::vector<SGlyphQuad> quads;
    std::vector<STextWord> words;
    // Each line lists indices into `words`.
    std::vector<std::vector<int>> lines;
    TTextStyle style;

private:
    void SplitWords(const std::u16string& text);
    bool BreakLines(const TFontPage& page, int16_t lineStep);
    void TrimLeadingSpaces(std::vector<int>& line);
    void PlaceLine(const std::vector<int>& line, const TFontPage& page, int16_t lineStep);
    void MakeGlyphQuad(const TGlyph& glyph, int x, int y, uint32_t color);
    // Every quad, unfiltered, in one draw.
    void DrawAll();
};
