#include <gtest/gtest.h>

#include <cmath>

#include "engine/util/TRandom.h"
#include "engine/util/Time.h"
#include "minigames/CMiniBathView.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/views/PuzzleTestSupport.h"

namespace {

// Pieces side by side, 90 x 104 from (100, 100) on: the tap's "tube_9", "a",
// the drain "tube_25" and an unconnected "b".
struct TBathRig : TPuzzleRig {
    TBathRig()
    {
        CopyAsset("effects/minibath_effect_particle.xml");
        quest->AddAsset("room", WritePictureFolder("bath", {{"back", 0, 0, 64, 48},
                                                             {"tube_9", 100, 100, 90, 104},
                                                             {"a", 200, 100, 90, 104},
                                                             {"tube_25", 300, 100, 90, 104},
                                                             {"b", 400, 100, 90, 104}}));
    }

    CMiniBathView* Make(const std::string& pieces, const std::string& attributes = "")
    {
        return SafeCast<CMiniBathView>(MakePuzzle(std::string(kPuzzleScript) + pieces, attributes, "MINIBATHVIEW"));
    }

    // A piece: its openings ("110": 0 and 1 open) and the names across them.
    static std::string Piece(const std::string& id, const char* open, const std::string& n0 = "",
                             const std::string& n1 = "", const std::string& n2 = "", const char* type = "1")
    {
        return R"(<ROTATOR id=")" + id + R"(" type=")" + type + R"(" s0=")" + open[0] + R"(" s1=")" + open[1] +
               R"(" s2=")" + open[2] + R"(" slot0rot=")" + n0 + R"(" slot1rot=")" + n1 + R"(" slot2rot=")" + n2 +
               R"("/>)";
    }

    // tap → tube_9 (in at 0, out at 1) → a (in at 1, out at 0) → tube_25 (in at 0).
    static std::string Network(const char* source = "110", const char* middle = "110", const char* goal = "100",
                               const std::string& middleEnd = "")
    {
        return Piece("tube_9", source, "", "a") + Piece("a", middle, "tube_25", "tube_9", middleEnd) +
               Piece("tube_25", goal, "a");
    }
};

} // namespace

TEST(CMiniBathView, TheTraceFindsTheLeaksTheWaterReaches)
{
    const struct {
        const char* what;
        std::string pieces;
        int leaks;
        bool finishes;
    } cases[] = {
        {"the way is whole", TBathRig::Network(), 0, true},
        {"tube_9 closed towards the tap", TBathRig::Network("010"), 1, false},
        {"a spills at an open end", TBathRig::Network("110", "111"), 1, false},
        {"the drain is closed", TBathRig::Network("110", "110", "010"), 1, false},
        {"open ends the water never reaches", TBathRig::Network() + TBathRig::Piece("b", "111"), 0, true},
        {"opening 2 to the drain after coming in through 1", TBathRig::Network("110", "111", "100", "end"), 0, true},
        {"opening 2 to the drain after coming in through 0",
         TBathRig::Piece("tube_9", "110", "", "a") + TBathRig::Piece("a", "110", "tube_25", "tube_9") +
             TBathRig::Piece("tube_25", "101", "a", "", "end"),
         1, false},
    };
    for (const auto& c : cases) {
        TBathRig rig;
        CMiniBathView* view = rig.Make(c.pieces);
        ASSERT_NE(view, nullptr) << c.what;
        EXPECT_EQ(view->GetLeakCount(), c.leaks) << c.what;
        EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), c.finishes ? 1 : 0) << c.what;
    }
    // Where the water spurts: the closed tap side of tube_9, and a's open end.
    TBathRig rig;
    CMiniBathView* view = rig.Make(TBathRig::Network("010", "111"));
    EXPECT_TRUE(view->FindPiece("tube_9")->IsLeaking(0));
    EXPECT_TRUE(view->FindPiece("tube_9")->HasLeakSystem(0));
    EXPECT_FALSE(view->FindPiece("a")->HasLeakSystem(2)) << "the water never got to a";
}

TEST(CMiniBathView, ThreeTurnsAreOneFullTurnAndAClickTurnsAThirdInAThirdOfASecond)
{
    TBathRig rig;
    CMiniBathView* view = rig.Make(TBathRig::Network("011"));
    ASSERT_NE(view, nullptr);
    for (const void* id : {CMiniBathView::ClassId(), CMiniGame::ClassId(), CView::ClassId(), IView::ClassId()})
        EXPECT_TRUE(view->IsKindOf(id));
    EXPECT_EQ(view->GetKind(), "MINIBATHVIEW");
    CMiniBathRotatorEntity* source = view->FindPiece("tube_9");
    // The openings shift 0 ← 1 ← 2 ← 0 with every turn.
    const bool expected[3][3] = {{true, true, false}, {true, false, true}, {false, true, true}};
    for (const auto& e : expected) {
        source->Turn();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(source->IsOpen(i), e[i]);
    }
    EXPECT_EQ(source->GetTurnCount(), 0);
    // The pivot is the triangle's middle, r = h / √3 from the left for type 1.
    EXPECT_NEAR(source->GetRadius(), 104 / std::sqrt(3.0f), 1e-4f);
    EXPECT_EQ(source->GetVisual()->GetVector("entity.center"), TVec2(60, 52));
    EXPECT_EQ(source->GetVisual()->GetPos(), TPoint(100 + 60, 100 + 52));

    // A click turns it: the trace runs when the third of a turn is done.
    view->OnMouseDown(120, 150);
    EXPECT_TRUE(source->IsTurning());
    view->Update(0.2f);
    EXPECT_NEAR(source->GetVisual()->GetFloat("entity.angle"), 0.2f * CMiniBathRotatorEntity::kFullTurn, 1e-4f);
    EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 0);
    view->OnMouseDown(120, 150);  // a turning piece takes no click
    view->Update(0.2f);
    EXPECT_FALSE(source->IsTurning());
    EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 1);
}

TEST(CMiniBathView, ASolvedNetworkNoLongerTurnsAndIsBuiltSolved)
{
    TBathRig rig;
    CMiniBathView* view = rig.Make(TBathRig::Network());
    rig.RunBurst(*view);
    ASSERT_TRUE(view->IsDone());
    view->OnMouseDown(120, 150);
    EXPECT_FALSE(view->FindPiece("tube_9")->IsTurning());

    // Rebuilt solved, the random turns are not made again.
    TXmlNode saved(view->GetKind());
    view->SetValue("randomize", "5");
    view->Save(saved);
    saved.Flush();
    saved.RestartChildren();
    auto* again = SafeCast<CMiniBathView>(rig.quest->CreateView(saved));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetLeakCount(), 0);
    EXPECT_EQ(again->FindPiece("tube_9")->GetTurnCount(), 0);
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
}

TEST(CMiniBathView, RandomTurnsThatLeaveTheNetworkWholeTurnTheTapsPieceOnceMore)
{
    // A clock second whose three draws all take the same piece: it turns a
    // whole turn and the network stands as its data, whole.
    uint32_t second = 0;
    for (;; ++second) {
        EngineSrand(second);
        const int first = RandIndex(3);
        if (RandIndex(3) == first && RandIndex(3) == first)
            break;
    }
    SetTimeSourceForTest([second] { return static_cast<int32_t>(second * 1000); });
    TBathRig rig;
    CMiniBathView* view = rig.Make(TBathRig::Network(), R"(randomize="3")");
    SetTimeSourceForTest(nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->FindPiece("tube_9")->GetTurnCount(), 1);
    EXPECT_EQ(view->GetLeakCount(), 1);
    EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 0);
}

TEST(CMiniBathView, HoverLightsTheFirstStillPieceUnderTheMouse)
{
    TBathRig rig;
    CMiniBathView* view = rig.Make(TBathRig::Network("010"));
    view->OnMouseMove(220, 150);
    view->Update(0.5f);
    EXPECT_GT(view->FindPiece("a")->GetHighlightLevel(), 0);
    view->OnMouseMove(10, 10);
    view->Update(0.5f);
    EXPECT_EQ(view->FindPiece("a")->GetHighlightLevel(), 0);
}

TEST(CMiniBathView, LoopsAndMissingPiecesEndTheTrace)
{
    {
        TBathRig rig;
        // a and b feed each other in a ring; the tap's piece names nothing real.
        CMiniBathView* view = rig.Make(TBathRig::Piece("tube_9", "111", "", "a", "ghost") +
                                       TBathRig::Piece("a", "111", "b", "tube_9", "b") +
                                       TBathRig::Piece("b", "111", "a", "", "a"));
        ASSERT_NE(view, nullptr);
        EXPECT_GE(view->GetLeakCount(), 1);
        EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 0);
    }
    TBathRig empty;
    CMiniBathView* none = empty.Make("", R"(randomize="9")");
    EXPECT_EQ(none->GetLeakCount(), 0);
}

// The click that turns the tap's piece so that the water runs through wins
// before the piece has turned: a save at any frame of the turn or the burst
// builds the bath done once, and no press on a piece meanwhile turns one.
TEST(CMiniBathView, AWinByTheClickWhoseTurnLetsTheWaterThroughIsKeptAndTakesNoMoreMoves)
{
    TBathRig rig;
    TClosingRuns runs(
        rig, "room", [&rig]() -> CMiniGame* { return rig.Make(TBathRig::Network("011")); },
        [](CMiniGame& game) { game.OnMouseDown(120, 150); });
    ExpectAWinKeptFromItsWinningMove(runs);
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}
