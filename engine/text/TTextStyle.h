#pragma once
#include <cstdint>
#include <memory>
#include <string>

class TFontPage;
class TTextLayout;

// Font, size, colour, box and alignment of a text. The font manager keeps the
// registered presets; text holders keep copies, since rendering writes its
// measurements (and a clamped size) into the style it is given.
class TTextStyle {
public:
    // ARGB; stored as the bytes B, G, R, A. New styles are opaque black.
    uint32_t color = 0xFF000000u;
    // Extra line spacing in tenths of the line height; negative tightens.
    int linePadding = 0;
    int16_t width = 0, height = 0;
    int16_t size = 0;
    int16_t debug = 0;
    // Written by rendering: widest line and total height of the last text.
    int16_t measuredWidth = 0, measuredHeight = 0;
    int alignY = 1;  // 0 top, 1 centre, 2 bottom
    int alignX = 1;  // 0 left, 1 centre, 2 right
    std::string fontName;
    uint8_t bold = 0, italic = 0, autoSize = 0, wrap = 1;
    // Written by rendering: line height of the page last used.
    int lineHeight = 0;
    // Cache name of the rendered texture: empty gives every text a texture of
    // its own, "auto" shares one per distinct text.
    std::string textureId;

    // Lays the UTF-8 text out on one page inside this style's box; null when it
    // does not fit (or while the display mode is being switched).
    std::unique_ptr<TTextLayout> LayoutText(const TFontPage& page, const std::string& text) const;
};

// The smallest power of two above `box` (16 at least, 2048 at most): the side of
// the texture a text box is rendered into.
int TextTextureSide(int box);
