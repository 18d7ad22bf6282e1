/*
 * Exercises TFontManager from loading font files to laying out styled text. Fonts come from a
 * folder or from bytes in memory and are found by name, and styles are registered under names of
 * their own. LayoutStyled turns a style into a font and a page, going to a fallback font when the
 * wanted one is missing, and writes measurements back into the style. The layout tests use fonts
 * with uniform glyphs, so that a width or page id tells which font was picked.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/text/TFontManager.h"
#include "tests/engine/text/TextTestFonts.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Bytes(const std::vector<uint8_t>& v)
{
    return std::string(v.begin(), v.end());
}

} // namespace

TEST(TFontManager, FontIsNamedUpToTheFirstDotAndTheFirstFileListedStays)
{
    TTempDir dir;
    dir.Write("Copper.bft", Bytes(MakeUniformFontBytes({20})));
    dir.Write("Copper.old.bft", Bytes(MakeUniformFontBytes({30})));
    dir.Write("Tin.bft", Bytes(MakeUniformFontBytes({12})));
    dir.Write("readme.txt", "not a font");
    TFontManager manager;
    // Both Copper files shorten to the name Copper, so the second is dropped and not counted, and
    // the text file is passed over. Page 20 below proves which Copper file stayed.
    EXPECT_EQ(manager.LoadFonts(dir.Str()), 2);
    ASSERT_EQ(manager.fonts.size(), 2u);
    const TFont* copper = manager.FindFont("Copper");
    ASSERT_NE(copper, nullptr);
    EXPECT_EQ(copper->name, "Copper");
    EXPECT_EQ(copper->pageIds, (std::set<int>{20}));
    EXPECT_NE(manager.FindFont("Tin"), nullptr);
}

TEST(TFontManager, DamagedFontFilesAreSkippedAndTheOthersLoad)
{
    TTempDir dir;
    std::vector<uint8_t> good = MakeUniformFontBytes({20});
    dir.Write("Empty.bft", "");
    // Half a file still carries the full length in its first four bytes, so the length points past
    // the end.
    dir.Write("Short.bft", Bytes(std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)));
    std::vector<uint8_t> hugeCount = good;
    // Byte 5 is the second byte of the page count, so a count of 1 becomes 0x7F01, or 32513 pages,
    // far more than the file holds.
    hugeCount[5] = 0x7F;
    dir.Write("Counts.bft", Bytes(hugeCount));
    dir.Write("Good.bft", Bytes(good));
    TFontManager manager;
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager.LoadFonts(dir.Str()), 1);
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(manager.FindFont("Good"), nullptr);
    for (const char* name : {"Empty", "Short", "Counts"}) {
        EXPECT_EQ(manager.FindFont(name), nullptr) << name;
        // The message has to name the damaged file, so that someone can find it.
        EXPECT_NE(messages.find(name), std::string::npos) << name;
    }
}

TEST(TFontManager, MissingFolderLoadsNothing)
{
    TTempDir dir;
    TFontManager manager;
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager.LoadFonts((dir.Path() / "none").string()), 0);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

TEST(TFontManager, HasGlyphLooksOnlyAtTheSmallestPageOfThatFont)
{
    // The larger page comes first in the file, so the smallest page must be found by its id and
    // not by its position.
    SBftFile file = MakeUniformFont({30, 20});
    SBftGlyph eAcute{0xE9, 10, 0, 0, 0, 0};
    file.pages[0].glyphs.push_back(eAcute);  // on page 30 only
    std::vector<uint8_t> bytes;
    WriteBft(bytes, file);
    TFontManager manager;
    ASSERT_TRUE(manager.AddFont("Serif", bytes.data(), bytes.size()));
    EXPECT_TRUE(manager.HasGlyph(u'A', "Serif"));
    EXPECT_FALSE(manager.HasGlyph(0xE9, "Serif"));
    // Font names are matched with regard to case.
    EXPECT_FALSE(manager.HasGlyph(u'A', "serif"));
    EXPECT_FALSE(manager.HasGlyph(u'A', "Other"));
}

TEST(TFontManager, RepeatedPageIdsAndGlyphCodesKeepTheFirst)
{
    SBftFile file = MakeUniformFont({20, 20}, 10);
    file.pages[1].lineHeight = 99;
    // This is a second 'A' on the first page, with advance 55. The lookup below must still return
    // the original advance of 10, just as line height 99 from the repeated page must not replace
    // 20.
    file.pages[0].glyphs.push_back({u'A', 55, 0, 0, 0, 0});
    std::vector<uint8_t> bytes;
    WriteBft(bytes, file);
    TFontManager manager;
    ASSERT_TRUE(manager.AddFont("F", bytes.data(), bytes.size()));
    const TFontPage* page = manager.FindFont("F")->SmallestPage();
    EXPECT_EQ(page->GetLineHeight(), 20);
    EXPECT_EQ(page->FindGlyph(u'A')->advance, 10);
    EXPECT_EQ(page->FindGlyph(u'A')->lineHeight, 20);
}

TEST(TFontManager, StylesKeepTheirFirstRegistrationAndUnknownNamesGiveDefault)
{
    TFontManager manager;
    // With no style registered the lookup still returns an object, so callers get an empty font
    // name and not a null pointer.
    EXPECT_EQ(manager.GetStyle("anything")->fontName, "");
    TTextStyle style;
    style.fontName = "JakobC";
    style.size = 28;
    manager.AddStyle("default", style);
    style.size = 12;
    manager.AddStyle("default", style);
    style.fontName = "Radirizo";
    manager.AddStyle("buttons", style);
    // The second registration with size 12 did not replace the first. Changing the local style
    // after AddStyle did not alter the stored one either.
    EXPECT_EQ(manager.GetStyle("default")->size, 28);
    EXPECT_EQ(manager.GetStyle("buttons")->fontName, "Radirizo");
    EXPECT_EQ(manager.GetStyle("nonesuch"), manager.GetStyle("default"));
}

TEST(TFontManager, DemoFontsLoadUnderTheirNames)
{
    TFontManager manager;
    EXPECT_EQ(manager.LoadFonts((SourceDir() / "data/assets/fonts").string()), 10);
    for (const char* name : {"JakobC", "JakobC_b", "JakobC_i", "Radirizo", "Radirizo_b", "Radirizo_i",
                             "Rosewood_Std_Regular", "Stencil", "Minion_Pro", "mtcorsiva"})
        EXPECT_NE(manager.FindFont(name), nullptr) << name;
    // Latin-1 throughout, the smallest page included.
    EXPECT_TRUE(manager.HasGlyph(0xE9, "JakobC"));
    EXPECT_TRUE(manager.HasGlyph(0xFF, "Radirizo"));
    // The euro sign lies outside Latin-1.
    EXPECT_FALSE(manager.HasGlyph(0x20AC, "JakobC"));
    const TFont* jakob = manager.FindFont("JakobC");
    for (int id : jakob->pageIds) {
        const TFontPage* page = jakob->FindPage(id);
        EXPECT_EQ(page->textureName, "JakobC_" + std::to_string(id) + ".png");
        EXPECT_GT(page->GetLineHeight(), id);
    }
}

TEST(TFontManager, CreateAndDestroySetTheGlobal)
{
    CreateFontManager();
    EXPECT_NE(FontManager, nullptr);
    DestroyFontManager();
    EXPECT_EQ(FontManager, nullptr);
}

namespace {

// The box is roomy for the short texts used here, so the size and not the space decides the page.
TTextStyle BoxStyle(const std::string& font, int size)
{
    TTextStyle style;
    style.fontName = font;
    style.size = static_cast<int16_t>(size);
    style.width = 400;
    style.height = 200;
    return style;
}

} // namespace

TEST(TFontManager, MissingFontFallsBackOnACopySoRepeatedRendersAgree)
{
    TFontManager manager;
    AddUniformFont(manager, "JakobC", {20, 30, 33});
    TTextStyle style = BoxStyle("Lost", 28);
    for (int round = 0; round < 3; ++round) {
        TFontPage* page = nullptr;
        testing::internal::CaptureStderr();
        // The style must come back with its own font, size and padding. If the enlarged size or
        // the tightened padding were written back, the next round would apply them again. Only the
        // measurements change: five glyphs of 10 give a width of 50.
        auto layout = manager.LayoutStyled("hello", style, page);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(layout) << round;
        // 28 × 1.2 = 33.6: page 33, lines of 33 tightened by four tenths (19.8).
        EXPECT_EQ(page->id, 33) << round;
        EXPECT_EQ(layout->totalHeight, 19) << round;
        EXPECT_EQ(style.size, 28) << round;
        EXPECT_EQ(style.linePadding, 0) << round;
        EXPECT_EQ(style.fontName, "Lost") << round;
        EXPECT_EQ(style.measuredWidth, 50) << round;
        EXPECT_EQ(style.lineHeight, 33) << round;
    }
}

TEST(TFontManager, FallbackSizeIsCappedAndAMissingFallbackRendersNothing)
{
    TFontManager manager;
    TTextStyle style = BoxStyle("Lost", 40);
    TFontPage* page = nullptr;
    testing::internal::CaptureStderr();
    // Neither Lost nor the fallback JakobC exists yet, so there is nothing to draw with, and the
    // message names the fallback.
    EXPECT_FALSE(manager.LayoutStyled("hello", style, page));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("JakobC"), std::string::npos);

    AddUniformFont(manager, "JakobC", {20, 30, 33, 40});
    ASSERT_TRUE(manager.LayoutStyled("hello", style, page));
    // 40 × 1.2 is 48, which would lead to page 40 if the size were not capped. That page is loaded
    // so that the result of 33 can come from nothing but the cap.
    EXPECT_EQ(page->id, 33);
}

TEST(TFontManager, StyleFlagsAndAliasesChooseTheFontName)
{
    TFontManager manager;
    // Each font gets its own advance from 1 to 5. The text is a single glyph, so the line width
    // identifies the font that was used.
    AddUniformFont(manager, "Serif", {20}, 1);
    AddUniformFont(manager, "Serif_b", {20}, 2);
    AddUniformFont(manager, "Serif_i", {20}, 3);
    AddUniformFont(manager, "Serif_i_b", {20}, 4);
    AddUniformFont(manager, "Radirizo", {20}, 5);
    struct SCase {
        const char* font;
        bool bold, italic;
        int advance;
    } cases[] = {
        {"Serif", false, false, 1}, {"Serif", true, false, 2}, {"Serif", false, true, 3},
        {"Serif", true, true, 4},   {"Cambria", false, false, 5},
        // A font named by its file in the fonts folder, with or without extension.
        {"fonts/Serif", false, false, 1}, {"fonts/Serif.mvec", true, false, 2},
    };
    for (const SCase& c : cases) {
        TTextStyle style = BoxStyle(c.font, 20);
        style.bold = c.bold;
        style.italic = c.italic;
        TFontPage* page = nullptr;
        auto layout = manager.LayoutStyled("x", style, page);
        ASSERT_TRUE(layout) << c.font << c.bold << c.italic;
        EXPECT_EQ(layout->maxLineWidth, c.advance) << c.font << c.bold << c.italic;
    }
}

TEST(TFontManager, SmallRadirizoPagesAreShownInTheFallbackFont)
{
    TFontManager manager;
    AddUniformFont(manager, "Radirizo", {12, 28}, 5);
    AddUniformFont(manager, "JakobC", {14, 20}, 7);
    TTextStyle style = BoxStyle("Radirizo", 12);
    TFontPage* page = nullptr;
    auto layout = manager.LayoutStyled("ab", style, page);
    ASSERT_TRUE(layout);
    EXPECT_EQ(page->id, 14);  // 12 × 1.2 = 14
    // Two glyphs of 7 make 14. Radirizo's own glyphs would have given 10.
    EXPECT_EQ(style.measuredWidth, 14);
    EXPECT_EQ(style.size, 12);

    style.size = 28;
    ASSERT_TRUE(manager.LayoutStyled("ab", style, page));
    // JakobC has no page above 20, so page 28 shows that Radirizo itself is used at this size.
    EXPECT_EQ(page->id, 28);
}
