/*
 * Tests the diary book: how added pages fill its spreads, where they lie, how their texts are
 * styled, and how the book is saved and shown again. The fixture writes the book, the page
 * pictures and the designs before a diary is made, because the diary reads them as it is built.
 * Tests then add pages by design name and turn spreads by command. The current index is 0 for an
 * empty book and otherwise the odd number of the spread's right-hand page, so 3 stands for pages 2
 * and 3 even when page 3 does not exist.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/data/TXmlNode.h"
#include "engine/text/CText.h"
#include "engine/text/TFontManager.h"
#include "quest/CQuest.h"
#include "screens/menus/Diary.h"
#include "tests/screens/SettingsTestEnv.h"
#include "ui/dialogs/TWindowFader.h"

namespace {

// The book "diary/back/" (800 × 500, centred at (240, 134), shown 40 higher)
// with its turn buttons; the page pictures "diary/" and the designs
// "diary/pages.xml": "one" (a picture 200 × 100 and a title), "two" (a picture
// 160 × 300), "three" (a picture), "four" (one text in each style word).
class DiaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.WriteFolder("diary/back/", {SolidPicture("book", 800, 500, 0xFF604020u, 240, 134),
                                        LayerBox("_left", 300, 560, 60, 40), LayerBox("_right", 920, 560, 60, 40),
                                        LayerBox("_closed", 590, 580, 100, 40),
                                        SolidPicture("left", 60, 40, 0xFF808080u, 0, 0, false),
                                        SolidPicture("right", 60, 40, 0xFF808080u, 0, 0, false)});
        env.WriteFolder("diary/", {SolidPicture("one_pic", 200, 100, 0xFFC0A080u, 0, 0),
                                   LayerBox("_$one_title", 0, 100, 200, 40),
                                   SolidPicture("two_pic", 160, 300, 0xFFC0A080u, 500, 20),
                                   SolidPicture("three_pic", 100, 100, 0xFFC0A080u, 0, 0),
                                   LayerBox("_$diarycenter_a", 0, 0, 300, 40),
                                   LayerBox("_$flowerstylecap_b", 0, 50, 310, 40),
                                   LayerBox("_$flowerstyle_c", 0, 100, 320, 40),
                                   LayerBox("_$plain_d", 0, 150, 330, 40)});
        // The irregular entries each serve a check: "one" appears twice to be merged, "OTHER" and
        // "NOTE" must be passed over, and "five" names a picture that does not exist.
        env.WriteAsset("diary/pages.xml",
                       "<PAGES><PAGE name=\"one\"><LAYER id=\"one_pic\"/></PAGE>"
                       "<PAGE name=\"two\"><LAYER id=\"two_pic\"/><OTHER id=\"one_pic\"/></PAGE>"
                       "<PAGE name=\"three\"><LAYER id=\"three_pic\"/></PAGE>"
                       "<NOTE name=\"none\"/>"
                       "<PAGE name=\"one\"><LAYER id=\"_$one_title\"/></PAGE>"
                       "<PAGE name=\"four\"><LAYER id=\"_$diarycenter_a\"/><LAYER id=\"_$flowerstylecap_b\"/>"
                       "<LAYER id=\"_$flowerstyle_c\"/><LAYER id=\"_$plain_d\"/></PAGE>"
                       "<PAGE name=\"five\"><LAYER id=\"missing\"/><LAYER id=\"three_pic\"/></PAGE></PAGES>");
        quest = std::make_unique<CQuest>();
    }
    void TearDown() override
    {
        // The diary is built on the quest, so it goes first. In tests that release the quest to
        // the window manager, the second reset has nothing to delete.
        diary.reset();
        quest.reset();
    }
    void Make() { diary = std::make_unique<Diary>(quest.get()); }
    // Also gives false when the button is missing or of another type, so only a true result proves
    // that the button exists.
    bool Disabled(const std::string& button) const
    {
        auto* b = dynamic_cast<CBaseButton<TDialog>*>(diary->FindButton(button));
        return b && b->IsDisabled();
    }

    TSettingsTestEnv env;
    std::unique_ptr<CQuest> quest;
    std::unique_ptr<Diary> diary;
};

} // namespace

TEST_F(DiaryTest, BookIsCentredFortyUnitsHighWithBothTurnButtonsDisabled)
{
    Make();
    // The picture's top of 134 less 40 gives 94, and its size of 800 x 500 gives the right edge
    // 240 + 800 = 1040 and the bottom 94 + 500 = 594.
    EXPECT_EQ(diary->GetRect(), TRect(240, 94, 1040, 594));
    EXPECT_EQ(diary->GetCurrent(), 0);
    EXPECT_TRUE(Disabled("left"));
    EXPECT_TRUE(Disabled("right"));
    EXPECT_TRUE(diary->FindButton("close"));
    // The diary stays with its owner when a fader closes, which the repeated showing in the last
    // test depends on.
    EXPECT_FALSE(diary->DeleteWithFader());
}

TEST_F(DiaryTest, SpreadsOfOneTwoAndThreePagesAndTheirButtons)
{
    Make();
    // The rows run in order on one diary, so each expected state builds on the row before. Adding
    // "three" moves the book to the new spread by itself.
    struct Step {
        const char* action;  // a page to add or a command
        int current;
        bool leftOn, rightOn;
    } steps[] = {
        {"one", 1, false, false},    // page 0 alone on the left
        {"two", 1, false, false},    // pages 0 and 1
        {"three", 3, true, false},   // page 2 alone on the left
        {"left", 1, false, true},    // back to pages 0 and 1
        {"right", 3, true, false},   // on to page 2
        {"right", 3, true, false},   // nothing further
    };
    for (const Step& s : steps) {
        // A row counts as a page when a design has its name and as a command otherwise, so no
        // design may be called "left" or "right".
        if (diary->FindDesign(s.action))
            EXPECT_TRUE(diary->AddPage(s.action)) << s.action;
        else
            diary->OnCommand(s.action);
        EXPECT_EQ(diary->GetCurrent(), s.current) << s.action;
        EXPECT_EQ(Disabled("left"), !s.leftOn) << s.action;
        EXPECT_EQ(Disabled("right"), !s.rightOn) << s.action;
    }
}

TEST_F(DiaryTest, PagesLieOnTheirHalfOfTheBookWithTheirDesignsMerged)
{
    Make();
    diary->AddPage("one");
    diary->AddPage("two");
    diary->AddPage("three");
    // Page 0: bounds 200 × 140 (picture and title), left edge 80; page 1: 160 × 300 at 480.
    CDiaryPage& first = const_cast<CDiaryPage&>(diary->GetPage(0));
    CDiaryPage& second = const_cast<CDiaryPage&>(diary->GetPage(1));
    CDiaryPage& third = const_cast<CDiaryPage&>(diary->GetPage(2));
    // The position is the centre of the page's bounds, whose top left corner is put at (80, 80) on
    // the left half or (480, 80) on the right. Where a picture lay on its canvas does not count:
    // "two_pic" was drawn at (500, 20), yet its centre is (480 + 80, 80 + 150) = (560, 230).
    EXPECT_EQ(first.GetVector("pos.h"), TVec2(80 + 100, 80 + 70));
    EXPECT_EQ(second.GetVector("pos.h"), TVec2(480 + 80, 80 + 150));
    EXPECT_EQ(third.GetVector("pos.h"), TVec2(80 + 50, 80 + 50));
    // Both PAGE elements named "one" make one design; "OTHER" children are not layers.
    EXPECT_TRUE(first.GetModel("_$one_title"));
    EXPECT_EQ(diary->FindDesign("two")->size(), 1u);
    // "none" comes from a NOTE element, and only PAGE elements make designs.
    EXPECT_FALSE(diary->FindDesign("none"));
}

TEST_F(DiaryTest, TextLayersTakeTheirLabelAndTheStyleTheirNameAsks)
{
    // Only this label gets a string. The other layers show their key, which is the layer name
    // without "_$" and with "_label" added.
    env.strings.Insert("flowerstylecap_b_label", "Roses");
    TTextStyle style;
    // Each style has its own size, so the size found on a text tells which style it took. "diary"
    // is the fallback for a name that holds none of the other words.
    for (auto [name, size] : {std::pair<const char*, int>{"diarycenter", 30}, {"flowerstylecap", 32},
                              {"flowerstyle", 28}, {"diary", 20}}) {
        style.size = static_cast<int16_t>(size);
        FontManager->AddStyle(name, style);
    }
    Make();
    diary->AddPage("four");
    CDiaryPage& page = const_cast<CDiaryPage&>(diary->GetPage(0));
    const struct {
        const char* layer;
        const char* text;
        int size, width;
    } cases[] = {{"_$diarycenter_a", "diarycenter_a_label", 30, 300},
                 {"_$flowerstylecap_b", "Roses", 32, 310},
                 {"_$flowerstyle_c", "flowerstyle_c_label", 28, 320},
                 {"_$plain_d", "plain_d_label", 20, 330}};
    for (const auto& c : cases) {
        auto* text = SafeCast<CText>(page.GetModel(c.layer));
        ASSERT_TRUE(text) << c.layer;
        EXPECT_EQ(text->text, c.text);
        EXPECT_EQ(text->style.size, c.size) << c.layer;
        EXPECT_EQ(text->style.width, c.width);
        EXPECT_EQ(text->style.height, 40);
    }
    // The order of the style words decides, not their place in the name: "diarycenter" wins
    // although it comes last here.
    EXPECT_EQ(DiaryTextStyle("x_flowerstylecap_diarycenter"), "diarycenter");
    // A style word may be part of a longer one, and "flowerstylecap" has to be tried before
    // "flowerstyle", which this name also contains.
    EXPECT_EQ(DiaryTextStyle("flowerstylecaption"), "flowerstylecap");
}

TEST_F(DiaryTest, UnknownPagesAddNothingAndARepeatedPageIsRefused)
{
    // A design's layer that the pictures lack is left out, with one line.
    const std::string err = CapturedStderr([this] { Make(); });
    EXPECT_NE(err.find("\"missing\""), std::string::npos);
    EXPECT_EQ(diary->FindDesign("five")->size(), 1u);
    // True does not mean that a page was added: an unknown name gives true and leaves the count at
    // 0. Only the repeated page gives false.
    EXPECT_TRUE(diary->AddPage("nowhere"));
    EXPECT_EQ(diary->GetPageCount(), 0);
    EXPECT_TRUE(diary->AddPage("two"));
    EXPECT_FALSE(diary->AddPage("two"));
    EXPECT_EQ(diary->GetPageCount(), 1);
}

TEST_F(DiaryTest, SavedPagesRestoreInTheirOrderOnTheLastSpread)
{
    Make();
    // This order differs from that of the designs, so the restored order can only come from the
    // saved data.
    for (const char* name : {"three", "one", "two"})
        diary->AddPage(name);
    // Saving happens on the first spread, yet the restored book ends at 3: the open spread is not
    // restored, and adding the pages again leads to the last one.
    diary->OnCommand("left");
    TXmlNode saved("DIARY");
    diary->Save(saved);
    saved.Flush();

    // The new diary is complete before the old one is destroyed, and it starts without pages.
    Make();
    TXmlNode* page = nullptr;
    while (saved.NextChild(&page)) {
        EXPECT_TRUE(page->IsName("PAGE"));
        diary->AddPage(page->GetAttribute("name"));
    }
    ASSERT_EQ(diary->GetPageCount(), 3);
    EXPECT_EQ(diary->GetPage(0).GetName(), "three");
    EXPECT_EQ(diary->GetPage(1).GetName(), "one");
    EXPECT_EQ(diary->GetPage(2).GetName(), "two");
    EXPECT_EQ(diary->GetCurrent(), 3);

    diary->Clear();
    EXPECT_EQ(diary->GetPageCount(), 0);
    EXPECT_EQ(diary->GetCurrent(), 0);
    EXPECT_TRUE(Disabled("left"));
}

TEST_F(DiaryTest, PageSoundPlaysOnlyWhenTheSpreadTurns)
{
    // The window manager takes the scene over, so from here on the test reaches it through
    // CurrentQuest.
    WindowManager->Show(quest.release());
    IQuest* scene = CurrentQuest;
    diary = std::make_unique<Diary>(scene);
    diary->AddPage("one");
    diary->AddPage("two");
    // With two pages there is one spread, so neither command can turn and no sound is due.
    diary->OnCommand("left");
    diary->OnCommand("right");
    EXPECT_FALSE(diary->Turn("up", true));
    EXPECT_EQ(env.Count("sound diary_list"), 0);
    diary->AddPage("three");
    // Passing false only asks whether a turn is possible. The book stays at 3, which is why the
    // first "left" command below still turns it and makes the one sound, while the second finds no
    // earlier spread.
    EXPECT_TRUE(diary->Turn("left", false));
    EXPECT_EQ(env.Count("sound diary_list"), 0);
    diary->OnCommand("left");
    diary->OnCommand("left");
    EXPECT_EQ(env.Count("sound diary_list"), 1);
    diary.reset();
}

TEST_F(DiaryTest, ClosingItsFaderKeepsTheDiaryAndItsSpreadForTheNextShowing)
{
    WindowManager->Show(quest.release());
    IQuest* scene = CurrentQuest;
    diary = std::make_unique<Diary>(scene);
    for (const char* name : {"one", "two", "three"})
        diary->AddPage(name);
    // Moves from 3 to 1, so a diary that jumped to its last spread on closing or reopening would
    // be noticed.
    diary->OnCommand("left");
    // Each round uses a new fader with the same diary; the second shows that the first closing
    // left it fit for use.
    for (int round = 0; round < 2; ++round) {
        auto* fader = new TDialogFader("effects/mini_view.xml", scene);
        fader->AddPending(diary.get());
        fader->Show();
        TSettingsTestEnv::Frames(8);
        ASSERT_EQ(diary->GetParent(), fader) << round;
        diary->OnCommand("close");
        TSettingsTestEnv::Frames(10);
        // The diary must be detached from the closed fader, or it would keep a parent that is
        // going away.
        EXPECT_EQ(diary->GetParent(), nullptr) << round;
        EXPECT_EQ(diary->GetCurrent(), 1) << round;
    }
    EXPECT_EQ(diary->GetPageCount(), 3);
}
