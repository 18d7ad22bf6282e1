/*
 * Drives the four-wheel lock puzzle through simulated mouse presses and timed updates, then checks
 * wheel offsets, slides, the finish and what a rebuild shows. The rig at the top builds a lock
 * from the demo definition and turns a wheel number and direction into a click. A test usually
 * starts a view, presses, lets the slide settle and then reads the wheel or the global
 * CurrentMiniFinish. Up counts as -1 and down as +1, with 64 units of picture travel a step. The
 * last tests damage the definition, leave out the slide effect, delete a wheel, or save and
 * rebuild around a win.
 */
#include <gtest/gtest.h>

#include "animation/CAnimFunction.h"
#include "ui/dialogs/IButton.h"
#include "minigames/CMiniZamok.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/minigames/DemoPuzzleRig.h"

namespace {

// The wheel slides a quarter of a second (effects/move.xml).
const float kSlide = 0.25f;

// Copies the button assets every lock here needs. The slide effect is optional, so that a test can
// run a lock whose wheels have nothing to animate them.
struct TLockRig : TDemoPuzzleRig {
    explicit TLockRig(bool withSlide = true) : TDemoPuzzleRig("lock", "lock")
    {
        for (const char* file : {"buttons/layers.xml", "buttons/batch.xml", "buttons/sheet0.png"})
            CopyAsset(file);
        if (withSlide)
            CopyAsset("effects/move.xml");
    }

    // Init is what makes the lock take presses, so a test that needs an unstarted lock calls Make
    // itself. A failed build comes back as null for the caller to check.
    CMiniZamok* Start(const std::string& text)
    {
        CMiniZamok* view = Make<CMiniZamok>(text);
        if (view)
            view->Init();
        return view;
    }
    CMiniZamok* Start() { return Start(definition); }

    // A press on the button of that wheel (1 to 4) and direction; the button
    // completes it at the next update.
    static void Press(CMiniZamok& view, int wheel, bool up)
    {
        // Wheels stand 80 units apart: wheel 1 is at x 380 and wheel 4 at 380 + 80 * 3 = 620. The
        // up buttons lie at y 232, the down buttons at y 368.
        const TPoint at(380 + 80 * (wheel - 1), up ? 232 : 368);
        // A view takes one press a frame, so this update parts the press from an earlier one. It
        // also moves running slides on by 0.01 s.
        view.Update(0.01f);
        view.OnMouseDown(at.x, at.y);
        view.Update(0.001f);
    }
    // One update of 0.30 s, longer than the 0.25 s slide, so a slide begun just before has ended
    // afterwards.
    static void Settle(CMiniZamok& view) { view.Update(kSlide + 0.05f); }

    static CMiniZamokLetter* Wheel(CMiniZamok& view, int wheel)
    {
        return view.FindLetter("w" + std::to_string(wheel));
    }
    // Reads one key of the wheel's slide: key 0 is the offset it starts from, key 1 the one it
    // ends at. It needs a lock built with the slide effect, since the animation is used without a
    // null check.
    static TVec2 Key(CMiniZamokLetter& wheel, size_t key)
    {
        auto* moving = SafeCast<CAnimFunction2D>(wheel.GetVisual()->GetAnimation("move")->FindFunction("moving"));
        return moving->spline.keys[key].value;
    }
};

} // namespace

TEST(CMiniZamok, DemoLockTurnsItsWheelsWithTheButtonsAndOpensOnMoor)
{
    TLockRig rig;
    CMiniZamok* view = rig.Make<CMiniZamok>(rig.definition);
    ExpectPuzzleView(view, "MINIZAMOK");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetLetters().size(), 4u);
    auto* button = SafeCast<CButtonEntity>(view->FindEntity("w1_up"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->GetButton()->HasPictures());

    // Not started: a press does nothing.
    TLockRig::Press(*view, 1, true);
    EXPECT_EQ(TLockRig::Wheel(*view, 1)->GetShift(), 0);

    view->Init();
    TLockRig::Press(*view, 1, true);
    CMiniZamokLetter* w1 = TLockRig::Wheel(*view, 1);
    EXPECT_EQ(w1->GetShift(), -1);
    EXPECT_EQ(w1->GetValue("in_move"), "true");
    // Taken while the slide runs, so the later comparison shows that sliding leaves the visual's
    // position alone.
    const TPoint rest = w1->GetVisual()->GetPos();
    TLockRig::Settle(*view);
    EXPECT_EQ(w1->GetValue("in_move"), "false");
    // The wheel's place stays; its picture is drawn 64 units higher.
    EXPECT_EQ(w1->GetShown().y, -64);
    EXPECT_EQ(w1->GetVisual()->GetPos(), rest);

    // With the press above, wheel 1 now stands at -2, wheel 2 at 1, wheel 3 at -1 and wheel 4 at
    // 1. Wheel 4 needs 2, so the lock stays shut until one more press down.
    TLockRig::Press(*view, 1, true);
    TLockRig::Press(*view, 2, false);
    TLockRig::Press(*view, 3, true);
    TLockRig::Press(*view, 4, false);
    TLockRig::Settle(*view);
    EXPECT_FALSE(CurrentMiniFinish);
    TLockRig::Press(*view, 4, false);
    // The code is already set here, but the finish starts when the slide ends, not at the press.
    EXPECT_FALSE(CurrentMiniFinish);
    TLockRig::Settle(*view);
    ASSERT_TRUE(CurrentMiniFinish);
    rig.RunBurst(*view);
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady lock -> true"), 1);
}

TEST(CMiniZamok, AWheelTurnsAtMostTwoStepsEitherWay)
{
    // A press past the limit starts no slide. Three ups go -1, -2, then nothing: shift -2 after 2
    // slides. One up and three downs go -1, 0, 1, 2: four slides.
    const struct {
        std::vector<bool> ups;
        int shift;
        int slides;
    } cases[] = {
        {{true, true, true}, -2, 2},
        {{false, false, false, false}, 2, 2},
        {{true, false, false, false}, 2, 4},
        {{false, true, true, true, true}, -2, 4},
    };
    TLockRig rig;
    for (const auto& c : cases) {
        CMiniZamok* view = rig.Start();
        CMiniZamokLetter* w2 = TLockRig::Wheel(*view, 2);
        int slides = 0;
        for (bool up : c.ups) {
            TLockRig::Press(*view, 2, up);
            // Counted before settling, because in_move is back to false once the slide ends.
            slides += w2->GetValue("in_move") == "true";
            TLockRig::Settle(*view);
        }
        EXPECT_EQ(w2->GetShift(), c.shift) << c.ups.size();
        EXPECT_EQ(slides, c.slides) << c.ups.size();
        EXPECT_EQ(w2->GetShown().y, 64.0f * c.shift);
    }
}

TEST(CMiniZamok, APressDuringASlideStartsFromTheOffsetShown)
{
    TLockRig rig;
    CMiniZamok* view = rig.Start();
    CMiniZamokLetter* w4 = TLockRig::Wheel(*view, 4);
    TLockRig::Press(*view, 4, false);
    EXPECT_EQ(TLockRig::Key(*w4, 0).y, 0);
    EXPECT_EQ(TLockRig::Key(*w4, 1).y, 64);
    view->Update(0.1f);
    const float shown = w4->GetShown().y;
    ASSERT_GT(shown, 0);
    ASSERT_LT(shown, 64);
    // The same spot as Press uses for wheel 4 down, clicked directly: the extra update in Press
    // would move the wheel past the offset just read.
    view->OnMouseDown(620, 368);
    view->Update(0.001f);
    EXPECT_EQ(w4->GetShift(), 2);
    // The tolerance covers the 0.001 s update: 64 units in 0.25 s average about 0.26 units in that
    // time.
    EXPECT_NEAR(TLockRig::Key(*w4, 0).y, shown, 0.5f);
    EXPECT_EQ(TLockRig::Key(*w4, 1).y, 128);
    TLockRig::Settle(*view);
    EXPECT_EQ(w4->GetShown().y, 128);
}

TEST(CMiniZamok, FinishFollowsEveryMatchingSlideAlsoOnceDone)
{
    TLockRig rig;
    // Every wheel wants to stay: the first slide back to rest opens the lock.
    CMiniZamok* view = rig.Start(rig.Edited(R"(shift=")", R"(shift="0" was=")"));
    TLockRig::Press(*view, 3, true);
    TLockRig::Settle(*view);
    EXPECT_FALSE(CurrentMiniFinish);
    TLockRig::Press(*view, 3, false);
    TLockRig::Settle(*view);
    ASSERT_TRUE(CurrentMiniFinish);
    // A slide ending while the burst plays starts no second one.
    TLockRig::Press(*view, 1, true);
    TLockRig::Settle(*view);
    TLockRig::Press(*view, 1, false);
    TLockRig::Settle(*view);
    rig.RunBurst(*view);
    ASSERT_TRUE(view->IsDone());
    // Done: the wheels still turn, and a matching row finishes again without a burst or a second OnReady.
    TLockRig::Press(*view, 2, false);
    TLockRig::Settle(*view);
    TLockRig::Press(*view, 2, true);
    TLockRig::Settle(*view);
    EXPECT_FALSE(CurrentMiniFinish);
    EXPECT_EQ(rig.Count("hook OnReady lock -> true"), 1);
    EXPECT_EQ(rig.Count("effect start CMiniFinish (lock)"), 1);
}

TEST(CMiniZamok, ARebuiltLockStartsAtRestAndASolvedOneShowsItsCode)
{
    TLockRig rig;
    CMiniZamok* view = rig.Start();
    TLockRig::Press(*view, 1, true);
    TLockRig::Settle(*view);
    CMiniZamok* again = rig.Rebuild<CMiniZamok>(*view);
    ASSERT_NE(again, nullptr);
    // Turns made in an unfinished lock are not carried into the rebuilt one.
    for (CMiniZamokLetter* wheel : again->GetLetters())
        EXPECT_EQ(wheel->GetShift(), 0) << wheel->GetId();
    // The rebuilt buttons are the lock's own.
    TLockRig::Press(*again, 1, true);
    EXPECT_EQ(TLockRig::Wheel(*again, 1)->GetShift(), -1);

    ASSERT_TRUE(again->OnSkip());
    again->Finish();
    rig.RunBurst(*again);
    CMiniZamok* solved = rig.Rebuild<CMiniZamok>(*again);
    ASSERT_TRUE(solved->IsDone());
    for (int i = 1; i <= 4; ++i) {
        CMiniZamokLetter* wheel = TLockRig::Wheel(*solved, i);
        EXPECT_EQ(wheel->GetShift(), wheel->GetWanted()) << i;
        EXPECT_EQ(wheel->GetShown().y, 64.0f * wheel->GetWanted()) << i;
    }
    // A lock rebuilt as solved shows its code without starting the finish again.
    EXPECT_FALSE(CurrentMiniFinish);
}

TEST(CMiniZamok, BadWheelsSaySoOnceAndTheLockStillTurns)
{
    TLockRig rig;
    // Each row gives the text to replace, its replacement and the message expected. Shift -3 lies
    // outside the two steps a wheel can turn, and a step must be above zero.
    rig.ExpectSaid<CMiniZamok>(
        {
            {R"(step="64" shift="-2")", R"(step="64" shift="-3")", "wheel w1 must stand at -3"},
            {R"(step="64" shift="1")", R"(step="0" shift="1")", "wheel w2 has the step \"0\""},
            {R"(step="64" shift="-1")", R"(step="-20" shift="-1")", "wheel w3 has the step \"-20\""},
            {R"(dest="w4" dir="up")", R"(dest="w9" dir="up")", "the button w4_up moves no wheel"},
            {R"(defModel="wheel2")", R"(defModel="nowhere")", "no layer nowhere"},
        },
        [&rig](const std::string& text) { return rig.Start(text); },
        [](CMiniZamok& view) {
            for (int wheel = 1; wheel <= 4; ++wheel) {
                TLockRig::Press(view, wheel, true);
                TLockRig::Press(view, wheel, false);
            }
            TLockRig::Settle(view);
            view.DrawView();
        });
}

TEST(CMiniZamok, WithoutItsSlideAWheelTurnsAtOnce)
{
    TLockRig rig(false);
    // Capturing begins before the lock is built, so that the message about the missing slide is
    // caught.
    testing::internal::CaptureStderr();
    CMiniZamok* view = rig.Start(rig.Edited(R"(shift=")", R"(shift="0" was=")"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("has no slide \"move\""), std::string::npos);
    TLockRig::Press(*view, 1, true);
    EXPECT_EQ(TLockRig::Wheel(*view, 1)->GetShift(), -1);
    TLockRig::Press(*view, 1, false);
    // No settling is needed: without a slide, the press that brings the wheel back to 0 finishes
    // at once.
    EXPECT_TRUE(CurrentMiniFinish);
}

// A script deletes a wheel: its buttons move nothing and the other wheels
// at their code do not open the lock without it.
TEST(CMiniZamok, AWheelDeletedByAScriptIsPassedOverAndTheLockStaysShut)
{
    TLockRig rig;
    CMiniZamok* view = rig.Start();
    ASSERT_NE(view, nullptr);
    rig.quest->SetCurrentView(view);
    rig.quest->DeleteObj("w1");
    view->Update(0.01f);
    EXPECT_EQ(TLockRig::Wheel(*view, 1), nullptr);
    EXPECT_EQ(view->GetLetters().size(), 3u);
    TLockRig::Press(*view, 1, true);
    TLockRig::Press(*view, 2, false);
    TLockRig::Press(*view, 3, true);
    TLockRig::Press(*view, 4, false);
    TLockRig::Settle(*view);
    TLockRig::Press(*view, 4, false);
    TLockRig::Settle(*view);
    // Shows that the last wheel did reach its code, so the shut lock is down to the deleted wheel
    // and not to a missed press.
    EXPECT_TRUE(TLockRig::Wheel(*view, 4)->IsRight());
    EXPECT_FALSE(CurrentMiniFinish);
    EXPECT_FALSE(view->IsDone());
    rig.quest->SetCurrentView(nullptr);
}

// The press that sets the last wheel on the code wins before the wheel has
// slid: a save at any frame of the slide or the burst builds the lock showing
// its code and done once, and no press on a button meanwhile turns a wheel.
TEST(CMiniZamok, AWinByThePressThatSetsTheCodeIsKeptAndTakesNoMoreMoves)
{
    TLockRig rig;
    // Declared after the rig and so destroyed before it, as its destructor still uses the rig's
    // quest to remove the views. The builder runs many times and must give a fresh lock each time.
    TClosingRuns runs(
        rig, "lock", [&rig]() -> CMiniGame* { return rig.Start(); },
        [](CMiniGame& game) {
            auto& view = static_cast<CMiniZamok&>(game);
            TLockRig::Press(view, 1, true);
            TLockRig::Settle(view);
            TLockRig::Press(view, 1, true);
            TLockRig::Press(view, 2, false);
            TLockRig::Press(view, 3, true);
            TLockRig::Press(view, 4, false);
            TLockRig::Settle(view);
            // No settling after this press: the runs must begin at the winning move, with its
            // slide still to play.
            TLockRig::Press(view, 4, false);
        });
    ExpectAWinKeptFromItsWinningMove(runs);
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}
