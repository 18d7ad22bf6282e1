#include <gtest/gtest.h>

#include "animation/CHighlight.h"
#include "minigames/CMinigameDverView.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/views/PuzzleTestSupport.h"

namespace {

// Four boxes b1 b2 / b3 b4 (100 units square from (100, 100)) under one knob
// "k" at their middle; a second knob "m" at the same place governs the same
// square in another order.
struct TDverRig : TPuzzleRig {
    TDverRig()
    {
        quest->AddAsset("room", WritePictureFolder("dver", {{"back", 0, 0, 64, 48},
                                                             {"b1", 100, 100, 100, 100},
                                                             {"b2", 200, 100, 100, 100},
                                                             {"b3", 100, 200, 100, 100},
                                                             {"b4", 200, 200, 100, 100},
                                                             {"k", 180, 180, 40, 40},
                                                             {"m", 180, 180, 40, 40}}));
    }

    CMinigameDverView* Make(const std::string& knobs, const std::string& attributes = "",
                            const std::string& speed = "0.4")
    {
        std::string boxes;
        for (const char* id : {"b1", "b2", "b3", "b4"})
            boxes += std::string(R"(<BOX id=")") + id + R"(" speed=")" + speed + R"("/>)";
        return SafeCast<CMinigameDverView>(
            MakePuzzle(std::string(kPuzzleScript) + boxes + knobs, attributes, "MINIGAMEDVERVIEW"));
    }

    static std::string Knob(const std::string& id, const std::string& order = R"(s1="b1" s2="b2" s3="b3" s4="b4")",
                            const std::string& active = "true", const std::string& speed = "0.4")
    {
        return R"(<ROTATOR id=")" + id + R"(" )" + order + R"( isactive=")" + active + R"(" speed=")" + speed +
               R"(" inc="0.2" dec="0.2" max_trans="0.5"/>)";
    }

    // Which box each slot holds, in slot order.
    static std::string Arrangement(const CMinigameDverView& view)
    {
        std::string out;
        for (const auto& [name, slot] : view.GetSlots())
            out += (out.empty() ? "" : " ") + (slot->box.GetRaw() ? slot->box.GetId() : std::string("-"));
        return out;
    }

    static void Settle(CMinigameDverView& view, float seconds = 1)
    {
        for (float t = 0; t < seconds; t += 0.05f)
            view.Update(0.05f);
    }
};

} // namespace

TEST(CMinigameDverView, ATurnMovesTheBoxesAroundTheSquareAndFourTurnsBringThemHome)
{
    TDverRig rig;
    CMinigameDverView* view = rig.Make(TDverRig::Knob("k"));
    ASSERT_NE(view, nullptr);
    for (const void* id : {CMinigameDverView::ClassId(), CMiniGame::ClassId(), CView::ClassId(), IView::ClassId()})
        EXPECT_TRUE(view->IsKindOf(id));
    EXPECT_EQ(view->GetKind(), "MINIGAMEDVERVIEW");
    // Without "randomize" nothing is shuffled.
    EXPECT_EQ(TDverRig::Arrangement(*view), "b1 b2 b3 b4");
    view->Init();
    // s1 -> s2 -> s4 -> s3 -> s1: slot b2 gets b1, b4 gets b2, b3 gets b4, b1 gets b3.
    const char* after[] = {"b3 b1 b4 b2", "b4 b3 b2 b1", "b2 b4 b1 b3", "b1 b2 b3 b4"};
    for (const char* expected : after) {
        view->OnMouseDown(200, 200);
        EXPECT_FALSE(view->IsReady());
        TDverRig::Settle(*view);
        EXPECT_TRUE(view->IsReady());
        EXPECT_EQ(TDverRig::Arrangement(*view), expected);
    }
    // Home again: every box on its own place, and the fourth turn finishes the puzzle.
    for (const auto& [name, slot] : view->GetSlots())
        EXPECT_EQ(slot->box.GetRaw()->GetVisual()->GetVector("entity.pos"), TVec2(slot->x, slot->y)) << name;
    EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 1);
    EXPECT_EQ(rig.Count("sound sound/turn"), 0);
}

TEST(CMinigameDverView, TheGlideEasesTheKnobSwingsAndClicksWaitForTheTurn)
{
    TDverRig rig;
    CMinigameDverView* view = rig.Make(TDverRig::Knob("k"), R"(sound="sound/turn")");
    view->OnMouseDown(200, 200);
    EXPECT_TRUE(view->IsReady()) << "before Init a click does nothing";
    view->Init();
    view->OnMouseDown(200, 200);
    EXPECT_EQ(rig.Count("sound sound/turn"), 1);
    CMinigameDverRotatorEntity* knob = view->FindRotator("k");
    view->Update(0.2f);
    // Half way: the ease 3e² − 2e³ is 0.5, the swing 3e(1 − e) is 0.75.
    EXPECT_NEAR(knob->GetVisual()->GetFloat("entity.angle"), 0.75f, 1e-5f);
    CVisual* first = nullptr;
    for (const auto& e : view->GetEntities())
        if (e->GetId() == "b1")
            first = e->GetVisual();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetVector("entity.pos"), TVec2(200, 150));
    // A click while the turn runs does nothing, but is taken.
    EXPECT_TRUE(view->OnMouseDown(200, 200));
    EXPECT_EQ(rig.Count("sound sound/turn"), 1);
    view->Update(0.2f);
    EXPECT_NEAR(knob->GetVisual()->GetFloat("entity.angle"), 0, 1e-5f);
    EXPECT_EQ(first->GetVector("entity.pos"), TVec2(250, 150));
}

TEST(CMinigameDverView, ATurnWithoutSpeedEndsAtOnceAndHoldsTheKnob)
{
    TDverRig rig;
    testing::internal::CaptureStderr();
    CMinigameDverView* view = rig.Make(TDverRig::Knob("k", R"(s1="b1" s2="b2" s3="b3" s4="b4")", "true", "0"), "", "0");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("k speed 0"), std::string::npos) << errors;
    view->Init();
    view->OnMouseDown(200, 200);
    view->Update(0.02f);
    CMinigameDverRotatorEntity* knob = view->FindRotator("k");
    const float angle = knob->GetVisual()->GetFloat("entity.angle");
    EXPECT_EQ(angle, 0);
    EXPECT_TRUE(view->IsReady());
    EXPECT_EQ(TDverRig::Arrangement(*view), "b3 b1 b4 b2");
    for (const auto& [name, slot] : view->GetSlots()) {
        const TVec2 at = slot->box.GetRaw()->GetVisual()->GetVector("entity.pos");
        EXPECT_EQ(at, TVec2(slot->x, slot->y)) << name;
    }
}

TEST(CMinigameDverView, AKnobMadeInactiveDuringItsTurnStillFinishesIt)
{
    TDverRig rig;
    CMinigameDverView* view = rig.Make(TDverRig::Knob("k"));
    view->Init();
    view->OnMouseDown(200, 200);
    view->Update(0.1f);
    view->FindRotator("k")->SetActive(false);
    TDverRig::Settle(*view);
    EXPECT_TRUE(view->IsReady());
    EXPECT_FALSE(view->FindRotator("k")->IsTurning());
    EXPECT_EQ(TDverRig::Arrangement(*view), "b3 b1 b4 b2");
    // Inactive now: not clicked, not lit.
    view->OnMouseDown(200, 200);
    view->OnMouseMove(200, 200);
    EXPECT_TRUE(view->IsReady());
    EXPECT_FALSE(view->FindRotator("k")->GetHighlight()->visible);
}

// The knob or a box deleted by a script during a turn: the turn ends without
// it, a box that has gone leaves its slot empty, and the clicks come back.
TEST(CMinigameDverView, APieceDeletedDuringATurnLeavesTheViewReadyAgain)
{
    const struct {
        const char* gone;
        const char* arrangement;
    } cases[] = {{"k", "b3 b1 b4 b2"}, {"b1", "b3 - b4 b2"}};
    for (const auto& c : cases) {
        TDverRig rig;
        CMinigameDverView* view = rig.Make(TDverRig::Knob("k"));
        rig.quest->SetCurrentView(view);
        view->Init();
        view->OnMouseDown(200, 200);
        view->Update(0.1f);
        rig.quest->DeleteObj(c.gone);
        TDverRig::Settle(*view);
        view->OnMouseDown(0, 0);
        EXPECT_TRUE(view->IsReady()) << c.gone;
        EXPECT_EQ(TDverRig::Arrangement(*view), c.arrangement) << c.gone;
        EXPECT_FALSE(view->IsDone()) << c.gone;
        rig.quest->SetCurrentView(nullptr);
    }
}

TEST(CMinigameDverView, OverlappingKnobsTurnTogetherAndAnInactiveOneIsShuffledButNotClicked)
{
    {
        TDverRig rig;
        // m turns the same square the other way round.
        CMinigameDverView* view =
            rig.Make(TDverRig::Knob("k") + TDverRig::Knob("m", R"(s1="b1" s2="b3" s3="b2" s4="b4")"));
        view->Init();
        view->OnMouseDown(200, 200);
        EXPECT_TRUE(view->FindRotator("k")->IsTurning());
        EXPECT_TRUE(view->FindRotator("m")->IsTurning());
        TDverRig::Settle(*view);
        EXPECT_TRUE(view->IsReady());
    }

    // An inactive knob is not drawn or clicked, but the shuffle turns it.
    TDverRig shuffled;
    CMinigameDverView* alone = shuffled.Make(TDverRig::Knob("k", R"(s1="b1" s2="b2" s3="b3" s4="b4")", "false"),
                                             R"(randomize="3")");
    EXPECT_NE(TDverRig::Arrangement(*alone), "b1 b2 b3 b4");
    alone->Init();
    alone->OnMouseDown(200, 200);
    EXPECT_FALSE(alone->FindRotator("k")->IsTurning());
    EXPECT_EQ(alone->FindRotator("k")->GetValue("isactive"), "false");
}

TEST(CMinigameDverView, ASolvedPuzzleOpensSolvedAndSavesOnlyTheKnobsActivity)
{
    {
        TDverRig rig;
        TProfileStore* store = ProfileStore();
        store->SetString(CMiniGame::FinishKey("room"), "true", store->GetCurrentUser());
        CMinigameDverView* solved = rig.Make(TDverRig::Knob("k"), R"(randomize="7" is_init="true" is_done="true")");
        EXPECT_EQ(TDverRig::Arrangement(*solved), "b1 b2 b3 b4");
        solved->OnMouseDown(200, 200);
        EXPECT_FALSE(solved->FindRotator("k")->IsTurning());
    }

    TDverRig again;
    CMinigameDverView* view = again.Make(TDverRig::Knob("k", R"(s1="b1" s2="b2" s3="b3" s4="b4")", "false"),
                                         R"(randomize="5")");
    view->FindRotator("k")->SetActive(true);
    TXmlNode saved(view->GetKind());
    view->Save(saved);
    saved.Flush();
    saved.RestartChildren();
    auto* rebuilt = SafeCast<CMinigameDverView>(again.quest->CreateView(saved));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->FindRotator("k")->GetValue("isactive"), "true");
    EXPECT_EQ(rebuilt->GetRandomize(), 5);
}

TEST(CMinigameDverView, AKnobNamingNoBoxNeverTurns)
{
    TDverRig rig;
    testing::internal::CaptureStderr();
    CMinigameDverView* view = rig.Make(TDverRig::Knob("k", R"(s1="b1" s2="b9" s3="b3" s4="b4")"), R"(randomize="4")");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("does not name four boxes"), std::string::npos) << errors;
    EXPECT_EQ(TDverRig::Arrangement(*view), "b1 b2 b3 b4");
    view->Init();
    view->OnMouseDown(200, 200);
    EXPECT_TRUE(view->IsReady());
}

// The turn that brings every box home wins before the boxes have glided: a
// save at any frame of the glide or the burst builds the boxes home and the
// puzzle done once, and no press on a knob meanwhile turns one.
TEST(CMinigameDverView, AWinByTheTurnThatBringsTheBoxesHomeIsKeptAndTakesNoMoreMoves)
{
    TDverRig rig;
    TClosingRuns runs(
        rig, "room", [&rig]() -> CMiniGame* { return rig.Make(TDverRig::Knob("k")); },
        [](CMiniGame& game) {
            auto& view = static_cast<CMinigameDverView&>(game);
            view.Init();
            for (int turn = 0; turn < 3; ++turn) {
                view.OnMouseDown(200, 200);
                TDverRig::Settle(view);
            }
            view.OnMouseDown(200, 200);
        });
    ExpectAWinKeptFromItsWinningMove(runs);
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}
