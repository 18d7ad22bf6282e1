/*
 * Drives a picture puzzle whose pieces turn by half a turn and which is solved once its pieces
 * stand at their on-angles. The rig writes the picture layers and the view's XML; a test then
 * presses at a piece's centre and steps time by hand, because a turn advances only in Update. A
 * click reaches the pieces linked by type as well as the one pressed. Solving starts a burst, seen
 * through the global CurrentMiniFinish, and the view counts as done after the burst has run.
 */
#include <gtest/gtest.h>

#include "minigames/CMiniKartinaView.h"
#include "scene/entities/CVisual.h"
#include "tests/views/PuzzleTestSupport.h"

namespace {

constexpr float kHalfTurn = 3.1415927f;

// Pieces p1..p5 of 100 x 100 in a row (p1 centred on (150, 150), p2 on
// (270, 150) ...), each with its gem; their types and angles come with Make.
struct TKartinaRig : TPuzzleRig {
    TKartinaRig()
    {
        // The pieces stand 120 apart and are 100 wide, which leaves 20 pixels between neighbours,
        // so a press on one centre cannot touch another piece. Each gem sticks out 20 pixels above
        // its piece.
        std::vector<TTestPicture> layers = {{"back", 0, 0, 64, 48}};
        for (int i = 1; i <= 5; ++i) {
            layers.push_back({"p" + std::to_string(i), 100 + 120 * (i - 1), 100, 100, 100});
            layers.push_back({"p" + std::to_string(i) + "_gem", 140 + 120 * (i - 1), 80, 20, 20});
        }
        quest->AddAsset("room", WritePictureFolder("kartina", layers));
    }

    static std::string Piece(int i, int type, float on, float def)
    {
        // The centre (50, 50) is the middle of the 100 x 100 layer, so a piece turns on the spot.
        // std::to_string keeps six decimals: half a turn arrives as 3.141593, close enough for
        // EXPECT_FLOAT_EQ.
        return "<ROTATOR id=\"p" + std::to_string(i) + "\" cent_x=\"50\" cent_y=\"50\" type=\"" +
               std::to_string(type) + "\" on_angle=\"" + std::to_string(on) + "\" def_angle=\"" +
               std::to_string(def) + "\"/>";
    }

    CMiniKartinaView* Make(const std::string& pieces, const std::string& attributes = "")
    {
        CMiniGame* game = MakePuzzle(kPuzzleScript + pieces, attributes, "MINIKARTINAVIEW");
        // No class id of its own: the kind tells it apart.
        return game && game->GetKind() == "MINIKARTINAVIEW" ? static_cast<CMiniKartinaView*>(game) : nullptr;
    }

    static TPoint Centre(int i) { return TPoint(150 + 120 * (i - 1), 150); }

    // Frames of 0.02 s for that long.
    static void Run(CMiniGame& view, float seconds)
    {
        // Summing float steps can end just under the limit and give one frame more, so the tests
        // keep clear of the 0.2 s a turn takes: 0.16 s is surely before its end and 0.24 s surely
        // after it.
        for (float t = 0; t < seconds; t += 0.02f)
            view.Update(0.02f);
    }
};

} // namespace

TEST(CMiniKartinaView, IsReadyFromItsConstructionAndDrawsEveryPieceAsItsLayerUntilItTurns)
{
    TKartinaRig rig;
    CMiniKartinaView* view = rig.Make(TKartinaRig::Piece(1, 1, 0, kHalfTurn) + TKartinaRig::Piece(2, 2, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsKindOf(CMiniGame::ClassId()));
    EXPECT_TRUE(view->IsInit());
    EXPECT_EQ(view->GetValue("is_init"), "true");
    CMiniKartinaRotatorEntity* p1 = view->GetPieces().at("p1");
    EXPECT_TRUE(p1->IsKindOf(CMiniKartinaRotatorEntity::ClassId()));
    EXPECT_EQ(p1->GetValue("pick"), "false");
    // A piece starts at its def_angle and is judged at once: p1 is half a turn away from its
    // on-angle 0, while p2 starts on it.
    EXPECT_FLOAT_EQ(p1->curAngle, kHalfTurn);
    EXPECT_FALSE(p1->correct);
    EXPECT_TRUE(view->GetPieces().at("p2")->correct);
    rig.Run(*view, 0.1f);
    EXPECT_FALSE(p1->GetVisual()->HasAttribute("entity.angle"));
    EXPECT_EQ(p1->GetVisual()->GetPos(), TKartinaRig::Centre(1));
}

TEST(CMiniKartinaView, EachTypeTurnsItsTwoNeighboursOnTheRing)
{
    const struct {
        int type;
        std::pair<int, int> linked;
    } cases[] = {{1, {2, 4}}, {2, {1, 3}}, {3, {2, 5}}, {4, {1, 6}}, {5, {3, 8}},
                 {6, {4, 7}}, {7, {6, 8}}, {8, {5, 7}}, {0, {0, 0}}, {9, {0, 0}}};
    // Following the pairs gives one closed ring, 1-2-3-5-8-7-6-4 and back to 1. Types outside 1 to
    // 8 have no neighbours, which is why later tests use type 9 for a piece that turns alone.
    for (const auto& c : cases)
        EXPECT_EQ(CMiniKartinaRotatorEntity::LinkedTypes(c.type), c.linked) << c.type;

    // A click on a piece of type 1 turns it and the pieces of types 2 and 4,
    // each by half a turn in about 0.2 s; a type-3 piece and a second type-1 piece stay.
    TKartinaRig rig;
    CMiniKartinaView* view =
        rig.Make(TKartinaRig::Piece(1, 1, 0, 0) + TKartinaRig::Piece(2, 2, 0, 0) + TKartinaRig::Piece(3, 3, 0, 0) +
                 TKartinaRig::Piece(4, 4, 0, 0) + TKartinaRig::Piece(5, 1, 0, 0));
    ASSERT_NE(view, nullptr);
    view->OnMouseDown(TKartinaRig::Centre(1).x, TKartinaRig::Centre(1).y);
    EXPECT_EQ(LinesOf(rig.log, "sound"), std::vector<std::string>{"sound rock_machine"});
    rig.Run(*view, 0.16f);
    EXPECT_TRUE(view->GetPieces().at("p1")->turning);
    rig.Run(*view, 0.08f);
    for (const char* id : {"p1", "p2", "p4"}) {
        CMiniKartinaRotatorEntity* piece = view->GetPieces().at(id);
        EXPECT_FALSE(piece->turning) << id;
        EXPECT_FLOAT_EQ(piece->curAngle, kHalfTurn) << id;
        EXPECT_FLOAT_EQ(piece->GetVisual()->GetFloat("entity.angle"), kHalfTurn) << id;
        EXPECT_FALSE(piece->correct) << id;
    }
    for (const char* id : {"p3", "p5"})
        EXPECT_FLOAT_EQ(view->GetPieces().at(id)->curAngle, 0) << id;
    // A miss turns nothing.
    view->OnMouseDown(700, 500);
    EXPECT_FALSE(view->GetPieces().at("p1")->turning);
}

TEST(CMiniKartinaView, AClickWhileTurningAddsHalfATurnAndAFullTurnCountsAsNone)
{
    TKartinaRig rig;
    // p2 starts half a turn off its on-angle and is never clicked, so the picture stays incomplete
    // and no finish interferes while p1 is examined.
    CMiniKartinaView* view = rig.Make(TKartinaRig::Piece(1, 9, 0, 0) + TKartinaRig::Piece(2, 9, kHalfTurn, 0));
    ASSERT_NE(view, nullptr);
    CMiniKartinaRotatorEntity* p1 = view->GetPieces().at("p1");
    view->OnMouseDown(TKartinaRig::Centre(1).x, TKartinaRig::Centre(1).y);
    rig.Run(*view, 0.1f);
    view->OnMouseDown(TKartinaRig::Centre(1).x, TKartinaRig::Centre(1).y);
    // The second click adds to the target and not to the angle reached so far; otherwise a click
    // in mid-turn would leave the piece at a crooked angle.
    EXPECT_FLOAT_EQ(p1->targetAngle, 2 * kHalfTurn);
    rig.Run(*view, 0.4f);
    EXPECT_FALSE(p1->turning);
    EXPECT_FLOAT_EQ(p1->curAngle, 2 * kHalfTurn);
    EXPECT_TRUE(p1->correct);

    // The degree test, not round the circle.
    const struct {
        float on, current;
        bool correct;
    } cases[] = {
        {0, 2 * kHalfTurn, true},
        {0, 0.15f, true},           // 9 degrees
        {0, 0.18f, false},          // 10 degrees
        {6.1959188f, 0.0349066f, false},  // 355 and 2 degrees: 353 apart
        {0.0349066f, 6.1959188f, false},
        {kHalfTurn, -kHalfTurn, true},          // 180 and 181 degrees
    };
    // The fields are set directly, so only the comparison is tested. A difference of 9 degrees
    // passes and 10 fails; 355 and 2 degrees fail in either order, though they lie just 7 apart on
    // the circle.
    for (const auto& c : cases) {
        p1->onAngle = c.on;
        p1->curAngle = c.current;
        p1->TestCorrect();
        EXPECT_EQ(p1->correct, c.correct) << c.on << " " << c.current;
    }
}

TEST(CMiniKartinaView, ThePictureSetRightFinishesThroughTheBurstAndStopsTheClicks)
{
    TKartinaRig rig;
    // One click on p1 solves this: types 1, 2 and 4 each gain half a turn. p1 and p2 go from 0 to
    // 180 degrees, p3 goes from 360 to 540, which counts as 180, and p4 of type 3 stays right at
    // 0.
    CMiniKartinaView* view = rig.Make(TKartinaRig::Piece(1, 1, kHalfTurn, 0) + TKartinaRig::Piece(2, 2, kHalfTurn, 0) +
                                      TKartinaRig::Piece(3, 4, kHalfTurn, 6.2831855f) + TKartinaRig::Piece(4, 3, 0, 0));
    ASSERT_NE(view, nullptr);
    view->OnMouseDown(TKartinaRig::Centre(1).x, TKartinaRig::Centre(1).y);
    rig.Run(*view, 0.3f);
    EXPECT_TRUE(view->AllCorrect());
    EXPECT_NE(CurrentMiniFinish, nullptr);
    rig.RunBurst(*view);
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    rig.log.clear();
    // The piece is asked directly, without the view's mouse handling, so the refusal has to hold
    // in the piece's own click as well.
    EXPECT_FALSE(view->GetPieces().at("p1")->OnClick(TKartinaRig::Centre(1).x, TKartinaRig::Centre(1).y));
    EXPECT_TRUE(LinesOf(rig.log, "sound").empty());
}

TEST(CMiniKartinaView, ASolvedViewFinishesAtConstructionAndAnglesAreNotSaved)
{
    {
        TKartinaRig rig;
        // Solved before, but its burst never recorded: a done view plays no burst again.
        CMiniKartinaView* view = rig.Make(TKartinaRig::Piece(1, 1, kHalfTurn, 0), R"(is_done="true")");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(CurrentMiniFinish, nullptr);
        EXPECT_TRUE(view->IsDone());
    }
    TKartinaRig rig;
    CMiniKartinaView* turned = rig.Make(TKartinaRig::Piece(1, 9, kHalfTurn, 0));
    ASSERT_NE(turned, nullptr);
    turned->OnMouseDown(TKartinaRig::Centre(1).x, TKartinaRig::Centre(1).y);
    // A single frame leaves the turn unfinished, so the save happens with an angle between the two
    // rest positions.
    rig.Run(*turned, 0.02f);
    TXmlNode saved("MINIKARTINAVIEW");
    turned->Save(saved);
    saved.Flush();
    for (TXmlNode* child = nullptr; saved.NextChild(&child);) {
        if (child->IsName("ROTATOR")) {
            EXPECT_EQ(child->GetAttribute("def_angle"), "0.000000");
        }
    }
    // The loop above has used up the children, so they are rewound before the view is built from
    // the same node.
    saved.RestartChildren();
    CMiniGame* again = SafeCast<CMiniGame>(rig.quest->CreateView(saved));
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(static_cast<CMiniKartinaView*>(again)->GetPieces().at("p1")->curAngle, 0);
}

TEST(CMiniKartinaView, APictureWithoutPiecesNeverCountsAsSetRight)
{
    TKartinaRig rig;
    CMiniKartinaView* view = rig.Make("");
    ASSERT_NE(view, nullptr);
    // A plain check that no piece is wrong would hold for an empty set and finish the puzzle on
    // its first frames.
    rig.Run(*view, 0.1f);
    EXPECT_EQ(CurrentMiniFinish, nullptr);
    EXPECT_FALSE(view->IsDone());
}
