/*
 * Drives close-up views laid over the scene, from opening to closing, together with what hangs on
 * them: frame and button, cursor, held item, remarks and puzzle rules. A test builds its own rig,
 * registers a view with a rectangle, opens it to get the fader that carries it, and runs a few
 * frames so the opening can play out. It then closes the close-up through the button's command, a
 * click, a request or the quest, and checks the window stack, the quest's state or the rig's log.
 * Most closings need further frames before the window is gone, whereas the quest's own closings
 * and the step after a film are checked with no frame in between.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/data/TStringTable.h"
#include "engine/text/CText.h"
#include "engine/text/TFontManager.h"
#include "engine/window/TInputEvent.h"
#include "engine/window/TWindowManager.h"
#include "quest/CQuest.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "screens/CVideoSwitcher.h"
#include "screens/TViewFader.h"
#include "tests/screens/ScreenTestRig.h"
#include "tests/views/ViewTestSupport.h"
#include "views/CMiniGame.h"
#include "views/CView.h"
#include "views/effects/CMiniHint.h"
#include "views/effects/CQuestTalk.h"

namespace {

using TFaderRig = TScreenRig;
// 895 - 385 and 610 - 100 are both 510, so a view placed here gets the "view_back/mini/" frame
// with its button. Its centre on the canvas is (640, 355).
const TRect kMini(385, 100, 895, 610);

} // namespace

TEST(TViewFader, FrameFolderFollowsTheViewSize)
{
    // At width 800 the height plays no part: 600 and 123 give the same folder. The other framed
    // sizes need both numbers to match.
    struct {
        int w, h;
        const char* folder;
    } cases[] = {
        {510, 510, "view_back/mini/"},  {800, 600, "view_back/"},  {800, 123, "view_back/"},
        {700, 600, ""},                 {450, 500, "view_back/mini_450_500/"}, {1024, 548, "view_back/mini_1024_548/"},
        {600, 510, "view_back/mini_600_510/"}, {510, 375, "view_back/mini_510_375/"},
        {500, 600, "view_back/mini_500_600/"},
        // A listed width with an unlisted height has no frame.
        {510, 400, ""},                 {1024, 768, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ViewFrameFolder(c.w, c.h, "view_back/"), c.folder) << c.w << " x " << c.h;
}

TEST(TViewFader, FramedCloseUpGoesLiveWithOkButtonAndClosesOnOk)
{
    TFaderRig rig;
    CView* box = rig.AddView("box", kMini);
    TViewFader* fader = rig.Open("box");
    EXPECT_TRUE(fader->IsKindOf(TWindowFader::ClassId()));
    EXPECT_EQ(fader->GetFrameFolder(), "view_back/mini/");
    ASSERT_NE(fader->GetOkButton(), nullptr);
    // The frame's bounds (0, 0, 558, 582: border and button) centre 12 units
    // below "#center" (24..534), so the frame sits 12 lower than the view's centre.
    EXPECT_FLOAT_EQ(fader->GetFrameOffset().x, 0);
    EXPECT_FLOAT_EQ(fader->GetFrameOffset().y, 12);
    // The view's centre is 100 + 510 / 2 = 355 down the canvas, and the offset of 12 puts the
    // frame's at 367.
    EXPECT_EQ(fader->FrameAnimator.GetVector("pos.h").y, 100 + 255 + 12);
    // The view already counts as the popup before any frame has run, while its parent is checked
    // only after the opening frames.
    EXPECT_EQ(FindPopupView(*rig.quest), box);
    rig.Frames(5);
    EXPECT_EQ(box->GetParent(), fader);
    fader->OnCommand("ok");
    rig.Frames(5);
    EXPECT_FALSE(rig.IsOpen(fader));
    // Closing detaches the view from the fader without destroying it, as the quest goes on holding
    // it for the next opening.
    EXPECT_EQ(box->GetParent(), nullptr);
    EXPECT_EQ(FindPopupView(*rig.quest), nullptr);
    // The view stays loaded in the scene.
    EXPECT_EQ(rig.quest->FindLoadedView("box"), box);
}

TEST(TViewFader, OverItsButtonTheViewShowsThePlainCursorAndLeavesTheHeldItem)
{
    TFaderRig rig;
    TTestCursors cursors(rig);
    CView* box = rig.AddView("box", kMini);
    rig.Open("box");
    rig.Frames(5);
    auto* visual = new CVisual();
    visual->ResetAnimator();
    rig.quest->TakeIntoHand(std::make_unique<CEntity>("key", nullptr, visual));
    CVisual* held = rig.quest->GetHandItem()->GetVisual();
    // The button (canvas 560..719, 610..657) lies below the view's own area.
    box->OnMouseMove(640 - kMini.left, 630 - kMini.top);
    // The move was given in view units: (640 - 385, 630 - 100) = (255, 530), within the view's
    // width but 20 below its height of 510.
    EXPECT_EQ(cursors.Mode(), "default");
    EXPECT_NE(held->GetPos(), TPoint(640, 630));
    box->OnMouseMove(100, 100);
    EXPECT_EQ(cursors.Mode(), "apply");
    // The held item is placed in canvas units, so the view's corner is added back: (100, 100) in
    // the view is (485, 200) on the canvas.
    EXPECT_EQ(held->GetPos(), TPoint(100 + kMini.left, 100 + kMini.top));
}

TEST(TViewFader, ARemarkSaidOverACloseUpFadesWhenItCloses)
{
    TFaderRig rig;
    CView* box = rig.AddView("box", kMini);
    TViewFader* fader = rig.Open("box");
    rig.Frames(5);
    ASSERT_EQ(rig.quest->GetPopupView(), box);
    CQuestTalk talk;
    talk.Say("a remark");
    // The view the remark was said over is still shown: the remark stays.
    talk.HideOnViewChange();
    EXPECT_FALSE(rig.Logged("effect CQuestTalk fades: the view changed"));
    // HideOnViewChange is not called by hand again, so the line logged next has to come from the
    // closing itself.
    fader->OnCommand("ok");
    rig.Frames(5);
    EXPECT_TRUE(rig.Logged("effect CQuestTalk fades: the view changed"));
}

TEST(TViewFader, OkLabelIsLaidOutInTheBoxOfItsLayer)
{
    // A text model made from a layer has no box of its own: in an empty box
    // no text fits, and the close tab showed no caption.
    TFaderRig rig;
    rig.AddView("box", kMini);
    TViewFader* fader = rig.Open("box");
    auto* label = SafeCast<CText>(fader->FrameAnimator.GetModel("_$button"));
    ASSERT_NE(label, nullptr);
    // The same size as the button's area on the canvas: 560..719 is 160 units wide and 610..657 is
    // 48 high.
    EXPECT_EQ(label->style.width, 160);
    EXPECT_EQ(label->style.height, 48);
    EXPECT_EQ(label->text, "ok");
}

TEST(TViewFader, UnframedViewHasNoOkButton)
{
    TFaderRig rig;
    // 700 x 600, a size for which the folder lookup gives an empty string.
    rig.AddView("wide", TRect(290, 50, 990, 650));
    TViewFader* fader = rig.Open("wide");
    EXPECT_EQ(fader->GetFrameFolder(), "");
    EXPECT_EQ(fader->GetOkButton(), nullptr);
}

TEST(TViewFader, ClickAboveTheHudBandClosesAndInItGoesToTheHud)
{
    TFaderRig rig;
    rig.AddView("box", kMini);
    TViewFader* fader = rig.Open("box");
    rig.Frames(5);
    // The HUD band starts at y = 640, and x = 100 is left of the view. The click inside the band
    // has to come first, because a close request stays set once made.
    rig.Click(100, 640);
    EXPECT_FALSE(fader->IsCloseRequested());
    rig.Click(100, 639);
    EXPECT_TRUE(fader->IsCloseRequested());
    rig.Frames(5);
    EXPECT_FALSE(rig.IsOpen(fader));
}

TEST(TViewFader, CloseWaitsWhileAnotherWindowCoversTheScene)
{
    TFaderRig rig;
    rig.AddView("box", kMini);
    TViewFader* fader = rig.Open("box");
    rig.Frames(5);
    auto* cover = new TWindow();
    WindowManager->Show(cover);
    fader->RequestClose();
    // Two updates by hand, 0.6 s in all, must neither carry out the request nor drop it. Once the
    // cover is gone the close follows without a second request.
    fader->Update(0.1f);
    fader->Update(0.5f);
    EXPECT_TRUE(fader->IsCloseRequested());
    EXPECT_TRUE(rig.IsOpen(fader));
    WindowManager->Close(cover);
    rig.Frames(5);
    EXPECT_FALSE(rig.IsOpen(fader));
}

TEST(TViewFader, HeldItemOfTheCloseUpIsGivenBackWhileItHides)
{
    TFaderRig rig;
    CView* box = rig.AddView("box", kMini, "VIEW", "<ENTITY id=\"coin\" defModel=\"piece\"/>");
    TViewFader* fader = rig.Open("box");
    rig.Frames(5);
    rig.quest->CatchObj("coin");
    ASSERT_NE(rig.quest->GetHandItem(), nullptr);
    fader->RequestClose();
    // One short frame, not the five other tests allow for a complete close: the coin has to be
    // back in its view by then.
    rig.Frames(1, 0.05f);
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    EXPECT_NE(box->FindEntity("coin"), nullptr);
}

TEST(TViewFader, ClosingTheUpperPuzzleBringsTheLowerPuzzlesHintBack)
{
    TFaderRig rig;
    CMiniGame* lower = SafeCast<CMiniGame>(rig.AddView("lower", kMini, "MINI"));
    ASSERT_NE(lower, nullptr);
    rig.quest->InitMiniGame("lower");
    ASSERT_TRUE(lower->IsInit());
    rig.Open("lower");
    rig.Frames(5);
    ASSERT_NE(CurrentMiniHint, nullptr);
    EXPECT_EQ(CurrentMiniHint->GetShownText(), "lowerhint");
    rig.AddView("upper", kMini, "MINI");
    TViewFader* upper = rig.Open("upper");
    rig.Frames(5);
    // Drops what the two openings logged, so both counts below cover the closing alone.
    rig.log.clear();
    upper->OnCommand("ok");
    rig.Frames(1);
    // Hiding a puzzle close-up hides the rules text; the lower puzzle brings it back once closed.
    EXPECT_EQ(rig.Count("view hud puzzle mode off"), 1);
    rig.Frames(5);
    EXPECT_FALSE(rig.IsOpen(upper));
    EXPECT_EQ(FindPopupView(*rig.quest), lower);
    EXPECT_EQ(rig.Count("view hud puzzle mode on"), 1);
    ASSERT_NE(CurrentMiniHint, nullptr);
    EXPECT_EQ(CurrentMiniHint->GetShownText(), "lowerhint");
}

TEST(TViewFader, OnlyThePuzzleOnTopShowsItsRulesWhenStarted)
{
    TFaderRig rig;
    CMiniGame* lower = SafeCast<CMiniGame>(rig.AddView("lower", kMini, "MINI"));
    CMiniGame* upper = SafeCast<CMiniGame>(rig.AddView("upper", kMini, "MINI"));
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    rig.Open("lower");
    rig.Open("upper");
    rig.Frames(5);
    // The lower close-up is open but covered: it starts without its rules.
    rig.quest->InitMiniGame("lower");
    // Being covered holds back only the rules text, not the start of the puzzle.
    EXPECT_TRUE(lower->IsInit());
    EXPECT_EQ(CurrentMiniHint, nullptr);
    rig.quest->InitMiniGame("upper");
    ASSERT_NE(CurrentMiniHint, nullptr);
    EXPECT_EQ(CurrentMiniHint->GetShownText(), "upperhint");
}

TEST(TViewFader, AfterAFilmTheTwoTopmostCloseUpsWithAViewClose)
{
    TFaderRig rig;
    TViewFader* faders[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::string name(1, static_cast<char>('a' + i));
        rig.AddView(name, kMini);
        faders[i] = rig.Open(name);
    }
    rig.Frames(5);
    RunCloseVideoStep("film");
    // No frame runs after the step, so the closing is immediate. Of a, b and c, opened in that
    // order, c and b go and a becomes the popup again.
    EXPECT_TRUE(rig.IsOpen(faders[0]));
    EXPECT_FALSE(rig.IsOpen(faders[1]));
    EXPECT_FALSE(rig.IsOpen(faders[2]));
    EXPECT_EQ(FindPopupView(*rig.quest), rig.quest->FindLoadedView("a"));
}

TEST(TViewFader, APuzzleCloseUpClosedAtOnceTakesItsRulesAndTheSmallFlaskWithIt)
{
    // A script's CloseView, a location switch's start and the steps after a
    // film close the close-up without its hide; a scene captured then (the
    // film's fade) must not show the rules over the location.
    const struct {
        const char* name;
        // The quest comes in as an argument because each run has a rig of its own; lambdas without
        // captures convert to this plain function pointer.
        void (*close)(CQuest& quest);
    } ways[] = {
        {"CloseView", [](CQuest& quest) { quest.CloseView("p"); }},
        {"ClosePopups", [](CQuest& quest) { quest.ClosePopups(); }},
        {"after a film", [](CQuest&) { RunCloseVideoStep("film"); }},
    };
    for (const auto& way : ways) {
        for (const bool lowerPuzzle : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (lowerPuzzle ? ", over a started puzzle" : ""));
            TFaderRig rig;
            if (lowerPuzzle) {
                rig.AddView("lower", kMini, "MINI");
                rig.Open("lower");
                rig.quest->InitMiniGame("lower");
            }
            rig.AddView("p", kMini, "MINI");
            rig.Open("p");
            rig.Frames(5);
            rig.quest->InitMiniGame("p");
            rig.Frames(10);
            ASSERT_NE(CurrentMiniHint, nullptr);
            // The rules must be fully visible first, or finding them hidden after the close would
            // prove nothing.
            ASSERT_GT(CurrentMiniHint->TextAlpha(), 0.99f);
            way.close(*rig.quest);
            // A way of closing may take the lower puzzle too: the step after a film closes the two
            // topmost close-ups, which here are both of them. The run is then judged like one
            // without a lower puzzle.
            const bool lowerShown = lowerPuzzle && FindPopupView(*rig.quest);
            if (!lowerShown) {
                // Checked before another frame runs, so a rules text that merely starts to fade
                // out would fail. Either no hint at all or one with zero alpha will do.
                EXPECT_TRUE(!CurrentMiniHint || CurrentMiniHint->TextAlpha() == 0);
                EXPECT_EQ(rig.quest->GetHudBar()->GetFlaskName(), "retort");
                continue;
            }
            // The puzzle below takes its rules back.
            rig.Frames(10);
            ASSERT_NE(CurrentMiniHint, nullptr);
            EXPECT_EQ(CurrentMiniHint->GetShownText(), "lowerhint");
            EXPECT_GT(CurrentMiniHint->TextAlpha(), 0.99f);
            EXPECT_EQ(rig.quest->GetHudBar()->GetFlaskName(), "retort_mini");
        }
    }
}
