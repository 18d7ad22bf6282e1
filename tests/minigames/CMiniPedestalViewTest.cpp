#include <gtest/gtest.h>

#include <cmath>

#include "animation/CHighlight.h"
#include "minigames/CMiniPedestalView.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/minigames/DemoPuzzleRig.h"

namespace {

// The gallery's ring of six gems, gem k's place at (k - 1) × 60°; unscrambled
// (the demo's three random moves only where a test puts them back).
struct TPedestalRig : TDemoPuzzleRig {
    TPedestalRig() : TDemoPuzzleRig("pedestal", "pedestal", {"effects/pedestal_stone.xml", "effects/pedestal_sky.xml", "sound/pedestal_turn.ogg"})
    {
        definition = Edited("randomize=\"3\"", "randomize=\"0\"");
    }

    CMiniPedestalView* Start(const std::string& text)
    {
        auto* view = Make<CMiniPedestalView>(text);
        if (view)
            view->Init();
        return view;
    }
    CMiniPedestalView* Start() { return Start(definition); }

    static CPedestalGemEntity* Gem(CMiniPedestalView& view, int k) { return view.FindGem("gem" + std::to_string(k)); }
    // A press on the gem's picture (the view takes one press a frame).
    static bool Click(CMiniPedestalView& view, int k)
    {
        view.Update(0.01f);
        const TPoint at = Middle(*Gem(view, k));
        view.OnMouseDown(at.x, at.y);
        return view.GetMovingCount() != 0;
    }
    // The middle of the gem's picture on the ring, 170 from the ring's middle.
    static TPoint Middle(CPedestalGemEntity& gem)
    {
        const float a = gem.GetAngle();
        return TPoint(static_cast<int>(400 + 170 * std::sin(a)), static_cast<int>(300 - 170 * std::cos(a)));
    }
    static void Arrive(CMiniPedestalView& view)
    {
        for (int i = 0; i < 11; ++i)
            view.Update(0.1f);
    }
};

const float kSixth = 1.0472f;

} // namespace

TEST(CMiniPedestalView, AClickRelinksLLLgRRRAsLLRgLRRAndTheNeighboursTravelTheShortWayAcrossTheSeam)
{
    const struct {
        int clicked, l, r, ll, rr;
        float midL, midR;  // the angles half way
    } cases[] = {
        // No seam: 2.09 and 4.19 meet at the bottom.
        {4, 3, 5, 2, 6, 3 * kSixth, 3 * kSixth},
        // Across the seam: 5.24 goes up past 2π to 1.05, 1.05 down past 0 to 5.24.
        {1, 6, 2, 5, 3, 6 * kSixth, 0},
        {6, 5, 1, 4, 2, 5 * kSixth, -kSixth},
    };
    for (const auto& c : cases) {
        TPedestalRig rig;
        CMiniPedestalView* view = rig.Start();
        ASSERT_NE(view, nullptr);
        CPedestalGemEntity *g = TPedestalRig::Gem(*view, c.clicked), *l = TPedestalRig::Gem(*view, c.l),
                           *r = TPedestalRig::Gem(*view, c.r), *ll = TPedestalRig::Gem(*view, c.ll),
                           *rr = TPedestalRig::Gem(*view, c.rr);
        const float aL = l->GetAngle(), aR = r->GetAngle();
        rig.log.clear();
        ASSERT_TRUE(TPedestalRig::Click(*view, c.clicked)) << c.clicked;
        EXPECT_EQ(rig.Count("sound sound/pedestal_turn"), 1);
        EXPECT_EQ(g->p1, r->GetId());
        EXPECT_EQ(g->p2, l->GetId());
        EXPECT_EQ(r->p1, ll->GetId());
        EXPECT_EQ(r->p2, g->GetId());
        EXPECT_EQ(l->p1, g->GetId());
        EXPECT_EQ(l->p2, rr->GetId());
        EXPECT_EQ(ll->p2, r->GetId());
        EXPECT_EQ(rr->p1, l->GetId());
        EXPECT_EQ(view->GetMovingCount(), 2);
        EXPECT_GT(g->GetVisual()->level, l->GetVisual()->level);
        // A press while they travel does nothing and plays nothing.
        EXPECT_TRUE(TPedestalRig::Click(*view, c.ll));
        EXPECT_EQ(ll->p2, r->GetId());
        EXPECT_EQ(rig.Count("sound sound/pedestal_turn"), 1);
        // Half way (the press during the travel came after another 0.01 s).
        view->Update(0.49f);
        EXPECT_NEAR(l->GetAngle(), c.midL, 0.01f) << c.clicked;
        EXPECT_NEAR(r->GetAngle(), c.midR, 0.01f) << c.clicked;
        TPedestalRig::Arrive(*view);
        EXPECT_EQ(view->GetMovingCount(), 0);
        EXPECT_FLOAT_EQ(l->GetAngle(), aR);
        EXPECT_FLOAT_EQ(r->GetAngle(), aL);
        EXPECT_FLOAT_EQ(l->GetVisual()->GetFloat("entity.angle"), aR);
        EXPECT_FALSE(l->IsRight());
        EXPECT_TRUE(g->IsRight());
    }
}

TEST(CMiniPedestalView, AGemWithinTwoTenthsOfItsPlaceIsRightGlowsAndTakesNoHover)
{
    const struct {
        float off;
        bool right;
    } cases[] = {{0, true}, {0.19f, true}, {-0.19f, true}, {0.21f, false}, {-0.21f, false}};
    for (const auto& c : cases) {
        TPedestalRig rig;
        CMiniPedestalView* view = rig.Start();
        CPedestalGemEntity* gem = TPedestalRig::Gem(*view, 3);
        gem->SetAngle(gem->GetDefAngle() + c.off);
        gem->CheckRight();
        EXPECT_EQ(gem->IsRight(), c.right) << c.off;
        EXPECT_EQ(gem->GetHighlight().fadingOut, !c.right) << c.off;
        view->Update(0.01f);
        const TPoint at = TPedestalRig::Middle(*gem);
        view->OnMouseMove(at.x, at.y);
        EXPECT_EQ(gem->IsHovered(), !c.right) << c.off;
    }
}

TEST(CMiniPedestalView, TheRingHomeShowsTheSolvedSceneryWithoutFinishingAndSoDoesTheSkip)
{
    for (bool skip : {false, true}) {
        TPedestalRig rig;
        CMiniPedestalView* view = rig.Start();
        if (skip) {
            EXPECT_FALSE(view->OnSkip());
        } else {
            // A move and the same move again bring the ring home.
            TPedestalRig::Click(*view, 2);
            TPedestalRig::Arrive(*view);
            EXPECT_NE(view->FindEntity("kamen_on")->GetValue("draw"), "true");
            TPedestalRig::Click(*view, 2);
            TPedestalRig::Arrive(*view);
        }
        EXPECT_EQ(view->FindEntity("kamen_on")->GetValue("draw"), "true") << skip;
        EXPECT_EQ(view->FindEntity("kamen_on")->GetValue("animation"), "done");
        EXPECT_EQ(view->FindEntity("lightsky")->GetValue("animation"), "light");
        EXPECT_EQ(rig.Count("effect start CMiniFinish (pedestal)"), 0);
    }
}

TEST(CMiniPedestalView, BeforeTheStartAGemTakesThePressAndNothingMovesOrGlows)
{
    TPedestalRig rig;
    auto* view = rig.Make<CMiniPedestalView>();
    ExpectPuzzleView(view, "MINIPEDESTALVIEW");
    CPedestalGemEntity* gem = TPedestalRig::Gem(*view, 1);
    EXPECT_TRUE(gem->IsKindOf(CPedestalGemEntity::ClassId()));
    EXPECT_FALSE(gem->IsRight());
    EXPECT_FALSE(TPedestalRig::Click(*view, 1));
    // Anywhere: the topmost gem takes it.
    EXPECT_TRUE(gem->OnClick(5, 5));
    view->Init();
    EXPECT_TRUE(gem->IsRight());
    EXPECT_FALSE(gem->OnClick(5, 5));
}

TEST(CMiniPedestalView, TheDemoRingIsScrambledAtEveryBuildButASolvedOneComesBackHome)
{
    TPedestalRig rig;
    CMiniPedestalView* view = rig.Start(rig.Edited("randomize=\"0\"", "randomize=\"3\""));
    int home = 0;
    for (auto& [id, gem] : view->GetGems())
        home += gem.GetRaw()->IsRight();
    EXPECT_LT(home, 6);
    view->SetValue("randomize", "0");
    auto* again = rig.Rebuild<CMiniPedestalView>(*view);
    ASSERT_NE(again, nullptr);
    for (auto& [id, gem] : again->GetGems())
        EXPECT_FLOAT_EQ(gem.GetRaw()->GetAngle(), gem.GetRaw()->GetDefAngle()) << id;
}

TEST(CMiniPedestalView, ABrokenRingOrAnAngleThatIsNoNumberIsSaidAndNothingBreaks)
{
    TPedestalRig rig;
    rig.ExpectSaid<CMiniPedestalView>(
        {{"p1=\"gem1\" p2=\"gem3\"", "p1=\"gem9\" p2=\"gem3\"", "the ring is broken at gem2"},
         {"p1=\"gem3\" p2=\"gem5\"", "p1=\"gem3\" p2=\"gem4\"", "the ring is broken at gem4"},
         {"mDefAngle=\"1.0472\"", "mDefAngle=\"nan\"", "gem2 mDefAngle nan"},
         {"randomize=\"0\"", "randomize=\"-4\"", "randomize -4"}},
        [&](const std::string& text) { return rig.Start(text); },
        [](CMiniPedestalView& view) {
            for (int k : {2, 4}) {
                TPedestalRig::Click(view, k);
                TPedestalRig::Arrive(view);
            }
            EXPECT_EQ(view.GetMovingCount(), 0);
        });
}

// A script deletes a gem while it travels home: the ring no longer waits for
// it and is never home without it. The move that brought the ring home
// decided the win: that stands, and no gem takes a click any more.
TEST(CMiniPedestalView, AGemDeletedOnItsWayIsNotWaitedForAndTheRingIsNotHomeWithoutIt)
{
    TPedestalRig rig;
    CMiniPedestalView* view = rig.Start();
    rig.quest->SetCurrentView(view);
    TPedestalRig::Click(*view, 2);
    TPedestalRig::Arrive(*view);
    // The same move again brings gems 1 and 3 home; gem 3 leaves on the way.
    TPedestalRig::Click(*view, 2);
    rig.quest->DeleteObj("gem3");
    TPedestalRig::Arrive(*view);
    EXPECT_EQ(view->GetMovingCount(), 0);
    EXPECT_EQ(TPedestalRig::Gem(*view, 3), nullptr);
    EXPECT_TRUE(TPedestalRig::Gem(*view, 1)->IsRight());
    EXPECT_NE(view->FindEntity("kamen_on")->GetValue("draw"), "true");
    EXPECT_FALSE(TPedestalRig::Click(*view, 6));
    rig.quest->SetCurrentView(nullptr);
}

// The move that brings the ring home wins, before its gems have travelled: a
// save while they travel, the stone plays or the burst plays builds the ring
// home and the puzzle done once.
TEST(CMiniPedestalView, AWinByTheMoveThatBringsTheRingHomeIsKeptAtEveryFrameOfWhatFollows)
{
    TPedestalRig rig;
    TClosingRuns runs(
        rig, "pedestal",
        [&rig]() -> CMiniGame* { return rig.Start(); },
        [](CMiniGame& game) {
            auto& view = static_cast<CMiniPedestalView&>(game);
            TPedestalRig::Click(view, 2);
            TPedestalRig::Arrive(view);
            TPedestalRig::Click(view, 2);
        });
    ExpectAWinKeptFromItsWinningMove(runs);
    // Won by play, it takes no more moves.
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}

// Played through, the ring home: the stone plays its "done" once, then the
// burst and "OnReady" once (its end completes the puzzle, and does not play
// the stone again).
TEST(CMiniPedestalView, TheStonePlaysOnceBeforeTheBurstAndOnReadyOnce)
{
    TPedestalRig rig;
    CMiniPedestalView* view = rig.Start();
    TPedestalRig::Click(*view, 2);
    TPedestalRig::Arrive(*view);
    TPedestalRig::Click(*view, 2);
    for (int i = 0; i < 200 && !view->IsDone(); ++i)
        view->Update(0.05f);
    ASSERT_TRUE(view->IsDone());
    for (int i = 0; i < 100; ++i)
        view->Update(0.05f);
    EXPECT_EQ(rig.Count("value kamen_on.animation = done"), 1);
    EXPECT_EQ(rig.Count("effect start CMiniFinish (pedestal)"), 1);
    EXPECT_EQ(rig.Count("hook OnReady pedestal -> true"), 1);
}
