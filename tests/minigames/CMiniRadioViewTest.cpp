#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/util/TRandom.h"
#include "minigames/CMiniRadioView.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/minigames/DemoPuzzleRig.h"

namespace {

// The gallery's radio: the scale from 0 (x 180) to 100 (x 620), the station
// at 70, the arrow's rail at y 150, glides of 0.8 s; switch1 adds 30, switch2
// 20, switch3 takes 10 and switch4 ("min_max") adds nothing.
struct TRadioRig : TDemoPuzzleRig {
    TRadioRig() : TDemoPuzzleRig("radio", "radio") {}

    CMiniRadioView* Start(const std::string& text)
    {
        CMiniRadioView* view = Make<CMiniRadioView>(text);
        if (view)
            view->Init();
        return view;
    }

    static TPoint SwitchAt(int n) { return TPoint(100 + 120 * n, 506); }

    static void Click(CMiniRadioView& view, int n)
    {
        view.Update(0.01f);
        view.OnMouseDown(SwitchAt(n).x, SwitchAt(n).y);
        view.OnMouseUp(SwitchAt(n).x, SwitchAt(n).y);
    }

    // Frames of 0.05 s for that long.
    static void Run(CMiniRadioView& view, float seconds)
    {
        for (float t = 0; t < seconds; t += 0.05f)
            view.Update(0.05f);
    }
};

} // namespace

TEST(CMiniRadioView, SwitchesFlipClickAndTuneOnlyOnceStartedAndNeverDuringAGlide)
{
    TRadioRig rig;
    CMiniRadioView* view = rig.Make<CMiniRadioView>();
    ExpectPuzzleView(view, "MINIRADIOVIEW");
    CRadioVertArrowEntity* arrow = view->GetArrow();
    ASSERT_NE(arrow, nullptr);
    auto* switch1 = SafeCast<CRadioSwitchEntity>(view->FindEntity("switch1"));
    ASSERT_NE(switch1, nullptr);
    for (CBaseEntity* e : {static_cast<CBaseEntity*>(switch1), static_cast<CBaseEntity*>(arrow),
                           static_cast<CBaseEntity*>(view->GetSensor())})
        EXPECT_TRUE(e->IsKindOf(CEntity::ClassId()));
    EXPECT_EQ(view->GetSensor()->GetValue("pick"), "false");
    EXPECT_EQ(arrow->value, 0);
    EXPECT_EQ(arrow->GetVisual()->GetPos(), TPoint(180, 150));

    // Not started: the click falls through, nothing flips.
    CVisual* up = switch1->GetVisual();
    TRadioRig::Click(*view, 1);
    EXPECT_EQ(switch1->GetVisual(), up);
    EXPECT_TRUE(LinesOf(rig.log, "sound").empty());

    // Started: the first draw of seed 1 (41) is below half: the second click sound.
    view->Init();
    EngineSrand(1);
    TRadioRig::Click(*view, 1);
    EXPECT_NE(switch1->GetVisual(), up);
    EXPECT_EQ(switch1->otherVisual.get(), up);
    EXPECT_EQ(LinesOf(rig.log, "sound"), std::vector<std::string>{"sound radio_2.ogg"});
    EXPECT_EQ(arrow->value, 30);
    EXPECT_TRUE(arrow->moving);

    // During the glide a click is taken and changes nothing.
    TRadioRig::Run(*view, 0.3f);
    EXPECT_TRUE(view->OnMouseDown(TRadioRig::SwitchAt(2).x, TRadioRig::SwitchAt(2).y));
    EXPECT_EQ(arrow->value, 30);
    EXPECT_EQ(LinesOf(rig.log, "sound").size(), 1u);
    TRadioRig::Run(*view, 0.6f);
    EXPECT_FALSE(arrow->moving);
    EXPECT_EQ(arrow->GetVisual()->GetPos(), TPoint(180 + 132, 150));

    // A draw above half (seed 1's second, 18467) gives the first sound; the pictures alternate.
    EngineSrand(1);
    EngineRand();
    TRadioRig::Click(*view, 1);
    EXPECT_EQ(LinesOf(rig.log, "sound").back(), "sound radio_1.ogg");
    EXPECT_EQ(switch1->GetVisual(), up);

    // The hint button's skip lets the caller finish at once, mid-glide too.
    EXPECT_TRUE(view->OnSkip());
}

TEST(CMiniRadioView, StepsClampAtTheEndsOvershootingByThirtyAndOnlyARestOnTheStationWins)
{
    const struct {
        std::vector<int> switches;
        int value;
        float overshootX;  // the third point of the last glide
        float restX;
        bool wins;
    } cases[] = {
        {{1}, 30, 312, 312, false},
        {{1, 1, 1, 1}, 100, 650, 620, false},  // 120 clamped: swings past the end and settles on it
        {{3}, 0, 150, 180, false},             // -10 clamped at the start
        {{4}, 0, 180, 180, false},             // "min_max": no step
        {{2, 2, 1}, 70, 488, 488, true},
        {{1, 1, 2, 3}, 70, 488, 488, true},    // passes 60 and 80 on the way
        {{1, 1, 2}, 80, 532, 532, false},      // glides past the station without resting on it
    };
    TRadioRig rig;
    for (const auto& c : cases) {
        // A fresh radio each time, unsolved (the last case's finish forgotten
        // before it is built), the scene's current view (its lamp is the one found).
        ProfileStore()->SetString(CMiniGame::FinishKey("radio"), "", ProfileStore()->GetCurrentUser());
        CMiniRadioView* view = rig.Start(rig.definition);
        ASSERT_NE(view, nullptr);
        rig.quest->SetCurrentView(view);
        CRadioVertArrowEntity* arrow = view->GetArrow();
        for (size_t i = 0; i < c.switches.size(); ++i) {
            TRadioRig::Click(*view, c.switches[i]);
            if (i + 1 < c.switches.size())
                TRadioRig::Run(*view, 0.9f);
        }
        EXPECT_EQ(arrow->value, c.value) << c.switches.size();
        EXPECT_FLOAT_EQ(arrow->path.p2.x, c.overshootX) << c.value;
        EXPECT_FLOAT_EQ(arrow->path.p2.y, 120) << c.value;
        // Mid-glide nothing is won yet.
        TRadioRig::Run(*view, 0.4f);
        EXPECT_EQ(CurrentMiniFinish, nullptr) << c.value;
        TRadioRig::Run(*view, 0.5f);
        EXPECT_FALSE(arrow->moving);
        EXPECT_EQ(arrow->GetVisual()->GetPos(), TPoint(static_cast<int>(c.restX), 150)) << c.value;
        EXPECT_EQ(CurrentMiniFinish != nullptr, c.wins) << c.value;
        EXPECT_EQ(view->FindEntity("lamp")->GetValue("draw"), c.wins ? "true" : "false") << c.value;
        // The needle's swing: none on the station, the full one at the far end (0).
        EXPECT_FLOAT_EQ(view->GetSensor()->amplitude, 0.9f * std::fabs(c.value - 70.0f) / 70) << c.value;
        rig.RunBurst(*view);
        EXPECT_EQ(view->IsDone(), c.wins);
    }
}

TEST(CMiniRadioView, ASolvedRadioTakesNoClicksAndIsBuiltAgainSolvedWithItsLampLit)
{
    TRadioRig rig;
    CMiniRadioView* view = rig.Start(rig.definition);
    ASSERT_NE(view, nullptr);
    for (int n : {2, 2, 1}) {
        TRadioRig::Click(*view, n);
        TRadioRig::Run(*view, 0.9f);
    }
    rig.RunBurst(*view);
    ASSERT_TRUE(view->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady radio -> true"), 1);
    const size_t sounds = LinesOf(rig.log, "sound").size();
    EXPECT_FALSE(view->FindEntity("switch1")->OnClick(TRadioRig::SwitchAt(1).x, TRadioRig::SwitchAt(1).y));
    EXPECT_EQ(LinesOf(rig.log, "sound").size(), sounds);

    // Built again from its save, and again: solved, tuned to the station,
    // the needle still and the lamp lit.
    CMiniRadioView* again = view;
    for (int build = 0; build < 2; ++build) {
        again = rig.Rebuild<CMiniRadioView>(*again);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->IsDone());
        EXPECT_EQ(again->FindEntity("lamp")->GetValue("draw"), "true");
        EXPECT_EQ(again->GetArrow()->value, 70);
        EXPECT_EQ(again->GetArrow()->GetVisual()->GetPos(), TPoint(488, 150));
        EXPECT_FLOAT_EQ(again->GetSensor()->amplitude, 0);
    }
}

TEST(CMiniRadioView, ASkippedRadioIsBuiltAgainTunedToItsStation)
{
    TRadioRig rig;
    CMiniRadioView* view = rig.Start(rig.definition);
    ASSERT_NE(view, nullptr);
    TRadioRig::Click(*view, 1);
    TRadioRig::Run(*view, 0.9f);
    ASSERT_TRUE(view->OnSkip());
    view->Finish();
    rig.RunBurst(*view);
    ASSERT_TRUE(view->IsDone());
    auto* again = rig.Rebuild<CMiniRadioView>(*view);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetArrow()->value, 70);
    EXPECT_EQ(again->FindEntity("lamp")->GetValue("draw"), "true");
}

TEST(CMiniRadioView, BadDataIsSaidAndNeverDividesByZero)
{
    TRadioRig rig;
    rig.ExpectSaid<CMiniRadioView>(
        {
            {R"(speed="0.8")", R"(speed="0")", "speed 0 is no positive time"},
            {R"(speed="0.8")", R"(speed="-1")", "speed -1 is no positive time"},
            {R"(max_value="100")", R"(max_value="0")", "the scale 0 .. 0 is empty"},
            {R"(<VARROW)", R"(<NOVARROW)", "no tuning arrow"},
            {R"(speed="1.6")", R"(speed="0")", "speed 0 is no number above 0"},
            {R"(id="switch2")", R"(id="nowhere")", "nowhere"},
        },
        [&rig](const std::string& text) { return rig.Start(text); },
        [](CMiniRadioView& view) {
            for (int n : {1, 2, 3, 1, 1, 1}) {
                TRadioRig::Click(view, n);
                TRadioRig::Run(view, 0.9f);
            }
            if (CRadioVertArrowEntity* arrow = view.GetArrow()) {
                EXPECT_TRUE(std::isfinite(arrow->GetVisual()->GetVector("entity.pos").x));
                EXPECT_TRUE(std::isfinite(arrow->DistanceRatio()));
            }
            EXPECT_TRUE(std::isfinite(view.GetSensor()->angle));
        });

    // The destination at both ends of an empty scale: 0 on it, 1 elsewhere.
    testing::internal::CaptureStderr();
    CMiniRadioView* view =
        rig.Start(rig.Edited(R"(max_value="100")", R"(max_value="0")"));
    testing::internal::GetCapturedStderr();
    ASSERT_NE(view, nullptr);
    CRadioVertArrowEntity* arrow = view->GetArrow();
    arrow->destValue = 0;
    EXPECT_EQ(arrow->DistanceRatio(), 0);
    arrow->value = 5;
    EXPECT_EQ(arrow->DistanceRatio(), 1);
}

// The click that tunes to the station wins, before the arrow has glided
// there: a save at any frame of the glide or the burst builds the radio
// tuned, its lamp lit, and done once.
TEST(CMiniRadioView, AWinByTheTuningClickIsKeptAtEveryFrameOfWhatFollows)
{
    TRadioRig rig;
    TClosingRuns runs(
        rig, "radio", [&rig]() -> CMiniGame* { return rig.Start(rig.definition); },
        [](CMiniGame& game) {
            auto& view = static_cast<CMiniRadioView&>(game);
            TRadioRig::Click(view, 2);
            TRadioRig::Run(view, 1);
            TRadioRig::Click(view, 2);
            TRadioRig::Run(view, 1);
            TRadioRig::Click(view, 1);
        });
    ExpectAWinKeptFromItsWinningMove(runs);
    // Won by play, it takes no more moves.
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}
