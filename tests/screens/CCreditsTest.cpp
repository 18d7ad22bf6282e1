/*
 * Checks how the credits dialog turns an XML list into numbered, scrolling lines of text, where
 * its text window lies, and how it copes when the list is absent. The fixture writes the dialog's
 * layers and the scroll animation; a test that wants lines writes credits.txt before it opens the
 * dialog. Lines are then looked up by number, and a number without a model stands for a gap or the
 * end of the list.
 */
#include <gtest/gtest.h>

#include "engine/text/CText.h"
#include "screens/menus/CCredits.h"
#include "tests/screens/SettingsTestEnv.h"
#include "ui/dialogs/TWindowFader.h"

namespace {

// The credits folder: a 400 × 300 frame at (440, 234); the text area covers the
// "ok" button, which lies at dialog (150, 250).
class CCreditsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.WriteFolder("dialogs/credits/", {SolidPicture("back", 400, 300, 0xFF204060u, 440, 234),
                                             LayerBox("_area", 460, 244, 360, 280),
                                             LayerBox("_ok", 540, 464, 100, 40)});
        // "pos" starts at (180, 300) and "start" scrolls it 100 units up a second.
        env.WriteAsset("effects/credits_text.xml",
                       "<ANIMATOR><MODEL type=\"v2_comm_handle\" id=\"pos\" x=\"180\" y=\"300\"/>"
                       "<ANIMATION name=\"start\" active_func=\"scroll\"><FUNC type=\"2d\" name=\"scroll\" "
                       "handle=\"pos.h\" linear=\"true\"><POINT t=\"0\" x=\"180\" y=\"300\"/>"
                       "<POINT t=\"10\" x=\"180\" y=\"-700\"/></FUNC></ANIMATION></ANIMATOR>");
    }
    CCredits* Open()
    {
        CCredits* credits = OpenCredits();
        // Runs out the fade, so clicks reach the dialog, but the text has also scrolled some way
        // by the time a test reads it.
        TSettingsTestEnv::Frames(8);
        return credits;
    }
    static CText* Line(CCredits* credits, int n)
    {
        // Gives null when there is no text model of that number, which the tests use to find gaps.
        return SafeCast<CText>(credits->GetTextWindow()->animator.GetModel("text_" + std::to_string(n)));
    }

    TSettingsTestEnv env;
};

} // namespace

TEST_F(CCreditsTest, GroupsGiveATitleLineTheirEntriesAndAGapWhileOtherElementsGiveNothing)
{
    // Numbers run on through the list: Art takes 0, its entries 1 and 2, the gap 3, Sound 4, its
    // entries 5 and 6. The element name inside a group does not matter, as Q shows; a P inside
    // NOTE is dropped with its parent.
    env.WriteAsset("credits.txt", "<CREDITS><DEV id=\"Art\"><P val=\"Ada\"/><Q val=\"Bo\"/></DEV>"
                                  "<NOTE val=\"skipped\"><P val=\"also skipped\"/></NOTE>"
                                  "<DEV id=\"Sound\"><P val=\"Cy\"/><P val=\"Di\"/></DEV></CREDITS>");
    CCredits* credits = Open();
    const struct {
        int n;
        const char* text;
        const char* font;
        uint32_t colour;  // the top byte is not used
        int width;
    } lines[] = {{0, "<i>Art</i>", "Radirizo", 0xFFDEA7, 250},       {1, "Ada", "fonts/mtcorsiva", 0xABC089, 300},
                 {2, "Bo", "fonts/mtcorsiva", 0xABC089, 300},         {4, "<i>Sound</i>", "Radirizo", 0xFFDEA7, 250},
                 {5, "Cy", "fonts/mtcorsiva", 0xABC089, 300},         {6, "Di", "fonts/mtcorsiva", 0xABC089, 300}};
    for (const auto& l : lines) {
        CText* text = Line(credits, l.n);
        ASSERT_TRUE(text) << l.n;
        EXPECT_EQ(text->text, l.text);
        EXPECT_EQ(text->style.fontName, l.font);
        EXPECT_EQ(text->style.size, 24);
        // Channels pass as fractions of 255: each may come back one lower.
        for (int shift : {0, 8, 16}) {
            const int got = static_cast<int>(text->style.color >> shift & 0xFF);
            const int want = static_cast<int>(l.colour >> shift & 0xFF);
            // 0xDE is 222, and 222 / 255 scaled back and cut to an integer may give 221, so one
            // below is accepted but one above is not.
            EXPECT_TRUE(got == want || got == want - 1) << l.n << " channel " << shift << ": " << got;
        }
        EXPECT_EQ(text->style.width, l.width);
        EXPECT_EQ(text->style.height, 30);
    }
    EXPECT_FALSE(Line(credits, 3));
    EXPECT_FALSE(Line(credits, 7));
    // 25 units a line from 240 above "pos", all moved by the one handle (the
    // lines follow it two frames behind: it feeds their shift models last).
    CAnimator& window = credits->GetTextWindow()->animator;
    const TVec2 first = window.GetVector("text_0.pos");
    for (int n : {1, 6})
        EXPECT_EQ(window.GetVector("text_" + std::to_string(n) + ".pos"), first + TVec2(0, 25.0f * n)) << n;
    // A frame is 0.05 s, so at 100 units a second two frames of lag come to 10 units; the last
    // 0.01 is for rounding.
    EXPECT_NEAR(first.y, window.GetVector("pos.h").y - 240, 2 * 100 * 0.05 + 0.01);
    TSettingsTestEnv::Frames(20);
    // Twenty frames of 0.05 s make one second, which is 100 units up.
    EXPECT_NEAR(window.GetVector("text_0.pos").y, first.y - 100, 0.01);
    EXPECT_EQ(window.GetVector("text_6.pos"), window.GetVector("text_0.pos") + TVec2(0, 150));
}

TEST_F(CCreditsTest, TextWindowTakesTheAreaAndAClickOnTheTextReachesOk)
{
    env.WriteAsset("credits.txt", "<CREDITS><DEV id=\"Art\"/></CREDITS>");
    CCredits* credits = Open();
    // The area layer at (460, 244) less the frame's corner (440, 234) gives (20, 10); adding its
    // 360 × 280 gives (380, 290).
    EXPECT_EQ(credits->GetTextWindow()->GetRect(), TRect(20, 10, 380, 290));
    // A group without entries: its title only.
    EXPECT_TRUE(Line(credits, 0));
    EXPECT_FALSE(Line(credits, 1));
    // Canvas (590, 484) lies inside the text window as well as on the button, so the click has to
    // pass through the text.
    TSettingsTestEnv::Click(440 + 150, 234 + 250);
    EXPECT_TRUE(env.Logged("button ok command"));
    EXPECT_TRUE(credits->GetFader()->IsCloseRequested());
}

TEST_F(CCreditsTest, MissingCreditsFileOpensWithTheButtonAlone)
{
    CCredits* credits = nullptr;
    // Opening happens inside the capture, because the complaint about the file is written while
    // the dialog is being made.
    const std::string err = CapturedStderr([&] { credits = Open(); });
    EXPECT_NE(err.find("credits.txt"), std::string::npos);
    EXPECT_FALSE(Line(credits, 0));
    EXPECT_EQ(credits->GetButtons().size(), 1u);
    // A command the dialog does not know must leave it open.
    credits->OnCommand("else");
    EXPECT_FALSE(credits->GetFader()->IsCloseRequested());
    credits->OnCommand("ok");
    EXPECT_TRUE(credits->GetFader()->IsCloseRequested());
}
