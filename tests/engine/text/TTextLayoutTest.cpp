/*
 * Checks how text is split into words, wrapped into lines, placed in a box and turned into glyph
 * quads. The fixture's font has glyphs 10 wide on pages 20 and 30 high, so expected positions can
 * be worked out by hand. Layouts are made through the font manager, which tries pages until the
 * text fits and returns nothing if none does. Lines hold indices into the layout's word list, and
 * the helpers turn these back into text. Quads are positioned in the texture, with the box's
 * corner at originX and originY.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/TFontManager.h"
#include "engine/text/TTextLayout.h"
#include "tests/engine/text/TextTestFonts.h"

namespace {

// Every glyph is 10 wide; page ids double as line heights.
struct STextFixture {
    TFontManager manager;
    STextFixture() { AddUniformFont(manager, "Plain", {20, 30}); }

    TTextStyle Style(int width, int height, int size = 20) const
    {
        TTextStyle style;
        style.fontName = "Plain";
        style.width = static_cast<int16_t>(width);
        style.height = static_cast<int16_t>(height);
        style.size = static_cast<int16_t>(size);
        return style;
    }

    // Drops the chosen page, for tests that look just at the layout. The style is passed by
    // reference because a successful layout writes its measurements into it.
    std::unique_ptr<TTextLayout> Layout(const std::string& text, TTextStyle& style)
    {
        TFontPage* page = nullptr;
        return manager.LayoutStyled(text, style, page);
    }
};

// The words of each line, joined, for comparing with expectations.
std::vector<std::u16string> LineTexts(const TTextLayout& layout)
{
    std::vector<std::u16string> out;
    for (const auto& line : layout.lines) {
        std::u16string text;
        // A space trimmed from a line is missing here but remains in the word list, so this
        // differs from joining all the words.
        for (int w : line)
            text += layout.words[w].units;
        out.push_back(text);
    }
    return out;
}

std::vector<std::u16string> Words(const TTextLayout& layout)
{
    std::vector<std::u16string> out;
    for (const STextWord& word : layout.words)
        out.push_back(word.units);
    return out;
}

} // namespace

TEST(TTextLayout, TextureIsThePowerOfTwoAboveTheBoxWithTheBoxCentred)
{
    STextFixture f;
    TTextStyle style = f.Style(100, 40);
    // The box of 100 by 40 gets a texture of 128 by 64, leaving margins of (128 - 100) / 2 = 14
    // and (64 - 40) / 2 = 12.
    auto layout = f.Layout("A", style);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->textureWidth, 128);
    EXPECT_EQ(layout->textureHeight, 64);
    EXPECT_EQ(layout->originX, 14);
    EXPECT_EQ(layout->originY, 12);
    struct SSide {
        int box, side;
    } sides[] = {{0, 16}, {15, 16}, {16, 32}, {128, 256}, {1000, 1024}, {1024, 2048}, {5000, 2048}};
    // The side is strictly larger than the box, so 16 gives 32 and 1024 gives 2048. It stays
    // between 16 and 2048, even when the box is 5000.
    for (const SSide& s : sides)
        EXPECT_EQ(TextTextureSide(s.box), s.side) << s.box;
}

TEST(TTextLayout, BreakTabAndLoneAngleBracketTags)
{
    STextFixture f;
    TTextStyle style = f.Style(200, 100);
    auto broken = f.Layout("A<br>B", style);
    ASSERT_TRUE(broken);
    EXPECT_EQ(LineTexts(*broken), (std::vector<std::u16string>{u"A", u"B"}));

    auto tab = f.Layout("A<t>B", style);
    ASSERT_TRUE(tab);
    // The tab becomes two spaces inside the word and not separate space words, so wrapping cannot
    // split there. Four glyphs of 10 give the width of 40.
    EXPECT_EQ(Words(*tab), (std::vector<std::u16string>{u"A  B"}));
    EXPECT_EQ(tab->maxLineWidth, 40);

    auto lone = f.Layout("A<B", style);
    ASSERT_TRUE(lone);
    // A bracket that starts no tag is dropped without leaving a gap, so B begins 10 after A.
    EXPECT_EQ(Words(*lone), (std::vector<std::u16string>{u"AB"}));
    ASSERT_EQ(lone->quads.size(), 2u);
    EXPECT_EQ(lone->quads[1].x - lone->quads[0].x, 10);

    // A break at the very end still breaks: an empty last line.
    auto trailing = f.Layout("A<br>", style);
    ASSERT_TRUE(trailing);
    EXPECT_EQ(LineTexts(*trailing), (std::vector<std::u16string>{u"A", u""}));
    EXPECT_EQ(trailing->totalHeight, 40);
}

TEST(TTextLayout, EverySpaceIsAWordOfItsOwnButALastOne)
{
    STextFixture f;
    TTextStyle style = f.Style(200, 100);
    auto layout = f.Layout(" ab  c ", style);
    ASSERT_TRUE(layout);
    // The two spaces in the middle stay separate words, while the space at the very end joins the
    // word before it.
    EXPECT_EQ(Words(*layout), (std::vector<std::u16string>{u" ", u"ab", u" ", u" ", u"c "}));
}

TEST(TTextLayout, WrappingInNarrowBoxes)
{
    STextFixture f;
    struct SCase {
        int width;
        std::vector<std::u16string> lines;
        int firstLineWidth;
    } cases[] = {
        // The trailing space stays on the first line and counts in its width.
        {45, {u"abc ", u"def"}, 40},
        // The space moves down, then is trimmed when the next word does not fit after it.
        {30, {u"abc", u"", u"def"}, 30},
        {70, {u"abc def"}, 70},
    };
    for (const SCase& c : cases) {
        TTextStyle style = f.Style(c.width, 100);
        // At width 45, "abc" and the space take 40, and "def" moves down. At 30, "abc" fills the
        // line exactly and the space starts line two, but 10 + 30 is too wide for "def". The space
        // is trimmed, and its empty line still counts 20 in the height. At 70 the text fits
        // exactly.
        auto layout = f.Layout("abc def", style);
        ASSERT_TRUE(layout) << c.width;
        EXPECT_EQ(LineTexts(*layout), c.lines) << c.width;
        EXPECT_EQ(layout->totalHeight, 20 * static_cast<int>(c.lines.size())) << c.width;
        // Centred: a line's first glyph starts half its free room in.
        int lineWidth = 0;
        for (int w : layout->lines[0])
            lineWidth += layout->words[w].width;
        EXPECT_EQ(lineWidth, c.firstLineWidth) << c.width;
        EXPECT_EQ(layout->quads[0].x, layout->originX + (c.width - lineWidth) / 2) << c.width;
    }
}

TEST(TTextLayout, WrappedLinesLoseLeadingSpacesButFirstAndBrokenLinesKeepThem)
{
    STextFixture f;
    TTextStyle style = f.Style(40, 200);
    auto layout = f.Layout("  ab cd<br> ef", style);
    ASSERT_TRUE(layout);
    // The first line fills 40 with its two leading spaces. The space after it wraps and is dropped
    // before "cd", while the one after the break is kept.
    EXPECT_EQ(LineTexts(*layout), (std::vector<std::u16string>{u"  ab", u"cd", u" ef"}));
}

TEST(TTextLayout, TextThatCannotFitFailsOnEveryPage)
{
    STextFixture f;
    struct SCase {
        const char* what;
        TTextStyle style;
        const char* text;
    } cases[] = {
        {"wrap off, too wide", f.Style(50, 200), "abc def"},
        {"word wider than the box", f.Style(25, 200), "abc"},
        {"too many lines", f.Style(200, 39), "a<br>b"},
        {"no box at all", f.Style(0, 0), "a"},
    };
    // With wrapping on, this text would fit as two lines. With it off, the 70 wide line exceeds
    // the box of 50.
    cases[0].style.wrap = 0;
    for (SCase& c : cases) {
        // An arbitrary mark: a failed layout must leave the caller's measurements untouched.
        c.style.measuredWidth = 7;
        TFontPage* page = nullptr;
        EXPECT_FALSE(f.manager.LayoutStyled(c.text, c.style, page)) << c.what;
        EXPECT_EQ(c.style.measuredWidth, 7) << c.what;
    }
}

TEST(TTextLayout, PageNearestTheSizeWithSmallerPagesWhenTheTextDoesNotFit)
{
    STextFixture f;
    struct SCase {
        int size, height, page, sizeAfter;
    } cases[] = {
        {40, 100, 30, 30},  // above the largest: clamped, drawn on the largest
        {25, 100, 20, 25},  // equal distance: the smaller page
        {26, 100, 30, 26},
        {30, 50, 20, 30},   // two lines of 30 overflow a box 50 high
    };
    for (const SCase& c : cases) {
        TTextStyle style = f.Style(100, c.height, c.size);
        TFontPage* page = nullptr;
        ASSERT_TRUE(f.manager.LayoutStyled("ab<br>c", style, page)) << c.size;
        EXPECT_EQ(page->id, c.page) << c.size;
        EXPECT_EQ(style.lineHeight, c.page) << c.size;
        // Clamping to the largest page changes the caller's size, from 40 to 30. Falling to a
        // smaller page for lack of room does not: the last case draws on page 20 and keeps size
        // 30.
        EXPECT_EQ(style.size, c.sizeAfter) << c.size;
    }
}

TEST(TTextLayout, AutoSizeGrowsToTheLargestPageThatFits)
{
    TFontManager manager;
    AddUniformFont(manager, "Plain", {10, 20, 30, 40});
    TTextStyle style;
    style.fontName = "Plain";
    style.width = 200;
    style.height = 70;
    style.size = 10;
    // With this flag the size of 10 is a starting point, and larger pages are tried while the text
    // still fits.
    style.autoSize = 1;
    TFontPage* page = nullptr;
    // Two lines: 60 high on page 30, 80 on page 40.
    ASSERT_TRUE(manager.LayoutStyled("short<br>text", style, page));
    EXPECT_EQ(page->id, 30);
    // Without the flag the wanted size is kept.
    style.autoSize = 0;
    ASSERT_TRUE(manager.LayoutStyled("short<br>text", style, page));
    // The same style is used again, so page 10 also shows that the first call did not store the
    // grown size in it.
    EXPECT_EQ(page->id, 10);
}

TEST(TTextLayout, AlignmentPlacesTheBlockInTheBox)
{
    STextFixture f;
    struct SCase {
        int alignX, alignY;
        float x, y;  // of the first glyph, relative to the box
    } cases[] = {
        {0, 0, 0, 0}, {1, 1, 40, 30}, {2, 2, 80, 60}, {2, 0, 80, 0}, {0, 2, 0, 60},
    };
    for (const SCase& c : cases) {
        TTextStyle style = f.Style(100, 80);
        style.alignX = c.alignX;
        style.alignY = c.alignY;
        auto layout = f.Layout("ab", style);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->quads[0].x - layout->originX, c.x) << c.alignX << c.alignY;
        EXPECT_EQ(layout->quads[0].y - layout->originY, c.y) << c.alignX << c.alignY;
    }
}

TEST(TTextLayout, LinePaddingIsInTenthsOfTheLineHeight)
{
    STextFixture f;
    TTextStyle style = f.Style(100, 100);
    // Minus four tenths of 20 takes 8 off each line, so lines are 12 apart and two of them are 24
    // high.
    style.linePadding = -4;
    style.alignY = 0;
    auto layout = f.Layout("a<br>b", style);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->totalHeight, 24);
    EXPECT_EQ(layout->quads[1].y - layout->quads[0].y, 12);
    EXPECT_EQ(style.measuredHeight, 24);
    EXPECT_EQ(style.measuredWidth, 10);
}

TEST(TTextLayout, GlyphQuadCarriesCellTextureAndColour)
{
    STextFixture f;
    TTextStyle style = f.Style(100, 40);
    style.color = 0x80FF2010u;
    auto layout = f.Layout("\xC3\xA9" "!", style);  // no glyph for e-acute: it takes no room
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->quads.size(), 1u);
    const SGlyphQuad& q = layout->quads[0];
    EXPECT_EQ(q.w, 10);
    EXPECT_EQ(q.h, 20);
    // The exclamation mark is the second of 95 equal cells in the texture, so it spans from 1/95
    // to 2/95.
    EXPECT_FLOAT_EQ(q.uLeft, 1 / 95.0f);
    EXPECT_FLOAT_EQ(q.uRight, 2 / 95.0f);
    EXPECT_EQ(q.color, 0x80FF2010u);
    EXPECT_EQ(layout->maxLineWidth, 10);
}
