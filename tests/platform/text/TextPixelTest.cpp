#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/TTexture.h"
#include "engine/text/BftFormat.h"
#include "engine/text/TFontManager.h"
#include "tests/platform/GLTestContext.h"
#include "tests/platform/text/TextTestEnv.h"

namespace {

// One page of a baked font read straight from its files, independently of the
// font manager: glyph cells by code and the page picture.
struct SPageFiles {
    SBftPage page;
    std::vector<unsigned char> rgba;
    unsigned width = 0, height = 0;

    SPageFiles(const std::string& font, uint32_t id)
    {
        std::string dir = (SourceDir() / "data/assets/fonts/").string();
        std::string bytes = ReadFileBytes(dir + font + ".bft");
        SBftFile file;
        EXPECT_TRUE(ReadBft(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file));
        for (const SBftPage& p : file.pages) {
            if (p.id == id)
                page = p;
        }
        EXPECT_EQ(lodepng::decode(rgba, width, height, dir + page.textureName), 0u);
    }

    const SBftGlyph* Glyph(char c) const
    {
        for (const SBftGlyph& g : page.glyphs) {
            if (g.code == static_cast<uint8_t>(c))
                return &g;
        }
        return nullptr;
    }

    int Width(const std::string& text) const
    {
        int w = 0;
        for (char c : text)
            w += Glyph(c)->advance;
        return w;
    }

    // Coverage of pixel (dx, dy) of a glyph's cell.
    int Alpha(const SBftGlyph& g, int dx, int dy) const
    {
        int x = static_cast<int>(g.uLeft * width + 0.5f) + dx;
        int y = static_cast<int>(g.vTop * height + 0.5f) + dy;
        return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3];
    }
};

} // namespace

// A bold, centred text that must wrap: every texel of the rendered texture is
// compared with the glyph cells of the bold font's page, placed on the lines
// and at the centred positions worked out here from the font's own advances.
TEST(TextRendering, WrappedCentredBoldTextMatchesTheBoldGlyphCells)
{
    TGLTestContext gl;
    ASSERT_TRUE(gl.Ok());
    gl.BeginFrame();
    TTextTestEnv env;
    SPageFiles bold("JakobC_b", 28);
    ASSERT_EQ(bold.page.id, 28u);

    const std::string first = "Quick brown ", second = "fox";
    TTextStyle style;
    style.fontName = "JakobC";
    style.bold = 1;
    style.size = 28;
    style.color = 0xFFABC089u;  // the green of the menus
    style.linePadding = -4;     // as the game's styles of this font: lines step by 0.6 of a cell
    // Wide enough for the first line with its trailing space, too narrow for the next word.
    style.width = static_cast<int16_t>(bold.Width(first) + 4);
    style.height = 100;
    ASSERT_GT(bold.Width(first + second), style.width);

    TSafePointer<TTexture*> target;
    ASSERT_TRUE(FontManager->Resolve(target, first + second, style));
    ASSERT_TRUE(target);
    const int texW = target->width, texH = target->height;
    int side = 16;
    while (side <= style.width)
        side *= 2;
    ASSERT_EQ(texW, side);
    ASSERT_EQ(texH, 128);

    // Expected picture: every texel of a cell holds the text's colour whole
    // and the coverage accumulates in alpha, so the texture's own draw blends
    // the edges once (premultiplied here, they would darken twice); the lower
    // line's cells lie over the empty foot of the upper line's.
    std::vector<uint32_t> expected(static_cast<size_t>(texW) * texH, 0);
    const int lineHeight = bold.page.lineHeight;
    const int step = static_cast<int>(lineHeight + lineHeight * (style.linePadding * 0.1));
    const int originX = (texW - style.width) / 2, originY = (texH - style.height) / 2;
    int y = originY + (style.height - 2 * step) / 2;
    for (const std::string& line : {first, second}) {
        int x = originX + (style.width - bold.Width(line)) / 2;
        for (char c : line) {
            const SBftGlyph& g = *bold.Glyph(c);
            for (int dy = 0; dy < lineHeight && y + dy < texH; ++dy) {
                for (int dx = 0; dx < g.advance; ++dx) {
                    uint32_t& e = expected[static_cast<size_t>(y + dy) * texW + x + dx];
                    const uint32_t a = static_cast<uint32_t>(bold.Alpha(g, dx, dy));
                    const uint32_t under = e >> 24;
                    e = (a + under * (255 - a) / 255) << 24 | 0xABC089u;
                }
            }
            x += g.advance;
        }
        y += step;
    }
    EXPECT_EQ(style.measuredHeight, 2 * step);
    EXPECT_EQ(style.lineHeight, lineHeight);

    // The screenshot of the texture.
    std::vector<uint8_t> bgra(static_cast<size_t>(texW) * texH * 4);
    gl.device->SetRenderTarget(target->GetHandle());
    ASSERT_TRUE(gl.device->ReadPixels(0, 0, texW, texH, bgra.data()));
    gl.device->SetRenderTarget(0);
    int mismatches = 0, ink = 0;
    for (int i = 0; i < texW * texH; ++i) {
        const uint8_t* p = &bgra[static_cast<size_t>(i) * 4];
        uint32_t e = expected[static_cast<size_t>(i)];
        bool same = true;
        for (int ch = 0; ch < 4; ++ch)
            same = same && std::abs(p[ch] - static_cast<int>((e >> (8 * ch)) & 0xFF)) <= 2;
        if (!same && ++mismatches <= 5)
            ADD_FAILURE() << "texel (" << i % texW << ", " << i / texW << ")";
        ink += p[3] > 128;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(ink, 500);
}

// A box as wide as the canvas renders into a texture 2048 wide, the box in
// its middle: a text set at the box's right end is drawn there whole, past
// the screen's width, and nothing is drawn beyond the box.
TEST(TextRendering, TextAtTheRightEndOfACanvasWideBoxIsDrawnWhole)
{
    TGLTestContext gl;
    ASSERT_TRUE(gl.Ok());
    gl.BeginFrame();
    TTextTestEnv env;
    SPageFiles page("JakobC", 28);
    const std::string text = "skip";
    TTextStyle style;
    style.fontName = "JakobC";
    style.size = 28;
    style.color = 0xFFFFFFFFu;
    style.alignX = 2;
    style.width = 1280;
    style.height = 40;

    TSafePointer<TTexture*> target;
    ASSERT_TRUE(FontManager->Resolve(target, text, style));
    ASSERT_TRUE(target);
    const int texW = target->width, texH = target->height;
    ASSERT_EQ(texW, 2048);
    const int boxRight = (texW - style.width) / 2 + style.width;
    std::vector<uint8_t> bgra(static_cast<size_t>(texW) * texH * 4);
    gl.device->SetRenderTarget(target->GetHandle());
    ASSERT_TRUE(gl.device->ReadPixels(0, 0, texW, texH, bgra.data()));
    gl.device->SetRenderTarget(0);
    int first = texW, last = -1;
    for (int i = 0; i < texW * texH; ++i)
        if (bgra[static_cast<size_t>(i) * 4 + 3] > 128) {
            first = std::min(first, i % texW);
            last = std::max(last, i % texW);
        }
    // The ink of the whole word, which ends no further than the box.
    EXPECT_LE(last, boxRight);
    EXPECT_GT(last, boxRight - page.Glyph('p')->advance);
    EXPECT_LT(first, boxRight - page.Width(text) + page.Glyph('s')->advance);
    EXPECT_GE(first, boxRight - page.Width(text));
}

// The game's "JakobC" styles (and every style whose font is missing) step
// lines by six tenths of the page's line height: no glyph of those pages may
// have ink below that step, or the lines of a remark overlap.
TEST(TextRendering, JakobCGlyphsFitTheLineStepOfTheGameStyles)
{
    const struct {
        const char* font;
        uint32_t id;
    } pages[] = {{"JakobC", 16}, {"JakobC", 20}, {"JakobC", 28}, {"JakobC", 32}, {"JakobC_b", 20},
                 {"JakobC_b", 28}, {"JakobC_b", 32}, {"JakobC_i", 28}};
    for (const auto& p : pages) {
        SPageFiles files(p.font, p.id);
        ASSERT_EQ(files.page.id, p.id) << p.font;
        const int h = files.page.lineHeight;
        const int step = static_cast<int>(h + h * (-4 * 0.1));
        int lowestInk = -1;
        for (const SBftGlyph& g : files.page.glyphs)
            for (int dy = 0; dy < h; ++dy)
                for (int dx = 0; dx < g.advance; ++dx)
                    if (files.Alpha(g, dx, dy) > 0)
                        lowestInk = std::max(lowestInk, dy);
        EXPECT_LT(lowestInk, step) << p.font << " " << p.id;
        EXPECT_GT(lowestInk, step / 2) << p.font << " " << p.id;
    }
}
