/*
 * Plays a board puzzle in which knights jump between linked cells until the coloured cells hold
 * knights of their colour. The rig builds the board from XML, and the tests play it with presses
 * and hand-stepped time. A press on a knight selects it and marks the free cells it can reach; a
 * press on a marked cell starts the jump, and the view is idle again after landing. Cells change
 * their knight when the jump starts, not when it ends, and the win check and the saves depend on
 * that. Solved boards are saved as won, half-played ones as they began.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "animation/CHighlight.h"
#include "minigames/CMiniKnightView.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/views/PuzzleTestSupport.h"

namespace {

// The eight outer squares of a 3 x 3 board in the order of a knight's tour;
// each cell jumps to the squares before (c2) and after (c1) it on the tour.
const std::vector<std::string> kTour = {"a1", "b3", "c1", "a2", "c3", "b1", "a3", "c2"};
// The demo's start and goal: the knights must change corners.
const std::map<std::string, std::string> kStart = {{"a1", "knight_white_1"}, {"c3", "knight_black_1"}};
// The values are colours and not knight ids, so a1 is satisfied by a black knight whatever its id.
// The other six squares ask for nothing.
const std::map<std::string, std::string> kGoal = {{"a1", "black"}, {"c3", "white"}};

// Square "rc" (rows a..c, columns 1..3): 100 x 100 at (100 × column, 100 + 100 × row).
TPoint Centre(const std::string& square) { return TPoint(100 * (square[1] - '0') + 50, 150 + 100 * (square[0] - 'a')); }

struct TKnightRig : TPuzzleRig {
    TKnightRig()
    {
        // The middle square b2 has no layer and no cell, since no knight's move on a 3 x 3 board
        // reaches or leaves it.
        std::vector<TTestPicture> layers = {{"back", 0, 0, 64, 48}};
        for (const std::string& square : kTour) {
            const TPoint c = Centre(square);
            layers.push_back({"cell_" + square, c.x - 50, c.y - 50, 100, 100});
        }
        // The knights' layers all lie at (0, 0), so where a knight is seen on the board comes from
        // the cell that names it, not from its layer.
        for (const char* knight : {"knight_white_1", "knight_white_2", "knight_black_1"})
            layers.push_back({knight, 0, 0, 60, 80});
        quest->AddAsset("room", WritePictureFolder("knights", layers));
    }

    // knights: square -> knight id; colours: square -> the colour it wants.
    CMiniKnightView* Make(const std::map<std::string, std::string>& knights,
                          const std::map<std::string, std::string>& colours = {},
                          const std::string& attributes = R"(is_init="true")")
    {
        std::string children = kPuzzleScript;
        const size_t n = kTour.size();
        for (size_t i = 0; i < n; ++i) {
            const std::string& square = kTour[i];
            // The modulo closes the tour: a1 at index 0 gets b3 as c1 and, from index 7, c2 as its
            // c2. Adding n before subtracting 1 keeps the unsigned index from going below zero.
            children += "<CELL id=\"cell_" + square + "\" c1=\"cell_" + kTour[(i + 1) % n] + "\" c2=\"cell_" +
                        kTour[(i + n - 1) % n] + "\"";
            // The attribute is left out altogether for a square missing from the map, so the cell
            // is built as one without a knight, and below likewise as one without a colour.
            if (knights.count(square))
                children += " knight=\"" + knights.at(square) + "\"";
            if (colours.count(square))
                children += " color=\"" + colours.at(square) + "\"";
            children += "/>";
        }
        // All three knights are declared in each board, even those no cell names, so a test can
        // have knights that stand nowhere.
        for (const char* knight : {"knight_white_1", "knight_white_2", "knight_black_1"})
            children += std::string("<KNIGHT id=\"") + knight + "\" color=\"" +
                        (std::string(knight).find("white") != std::string::npos ? "white" : "black") + "\"/>";
        return SafeCast<CMiniKnightView>(MakePuzzle(children, attributes, "MINIKNIGHTVIEW"));
    }

    static void Click(CMiniKnightView& view, const std::string& square)
    {
        const TPoint at = Centre(square);
        // Each click also moves time on by 0.01 s, which counts towards a jump already under way.
        view.Update(0.01f);
        view.OnMouseDown(at.x, at.y);
    }

    // A knight from one square to another as a player does: select, jump, land.
    static void Jump(CMiniKnightView& view, const std::string& from, const std::string& to)
    {
        Click(view, from);
        Click(view, to);
        // 25 steps of 0.05 s make 1.25 s, more than the one second a jump takes, so the knight has
        // landed and the view accepts clicks when this returns.
        for (int i = 0; i < 25; ++i)
            view.Update(0.05f);
    }

    static CKnightCellEntity* Cell(CMiniKnightView& view, const std::string& square)
    {
        return view.FindCell("cell_" + square);
    }
};

} // namespace

TEST(CMiniKnightView, IsAPuzzleViewWhoseCellsKnowTheirKnightsAndTheWhiteKnightShowsOnceStarted)
{
    TKnightRig rig;
    // The empty attributes replace the default is_init="true", which gives a board that has not
    // been started.
    CMiniKnightView* view = rig.Make({{"a1", "knight_white_1"}, {"c3", "knight_black_1"}}, {}, "");
    ASSERT_NE(view, nullptr);
    for (const void* id : {CMiniKnightView::ClassId(), CMiniGame::ClassId(), CView::ClassId(), IView::ClassId()})
        EXPECT_TRUE(view->IsKindOf(id));
    EXPECT_EQ(view->GetKind(), "MINIKNIGHTVIEW");
    CKnightCellEntity* a1 = TKnightRig::Cell(*view, "a1");
    EXPECT_TRUE(a1->IsKindOf(CKnightCellEntity::ClassId()) && a1->IsKindOf(CEntity::ClassId()));
    EXPECT_EQ(a1->state, CKnightCellEntity::kOccupied);
    EXPECT_EQ(TKnightRig::Cell(*view, "b3")->state, CKnightCellEntity::kFree);
    EXPECT_EQ(a1->GetVisual()->level, CMiniKnightView::kCellLevel);
    CKnightGameEntity* white = view->FindKnight("knight_white_1");
    EXPECT_EQ(white->GetVisual()->level, CKnightGameEntity::kRestLevel);
    EXPECT_EQ(a1->GetHighlight()->maxLevel, 0.9f);
    // Not started: clicks do nothing; the start shows the first white knight.
    white->SetValue("draw", "false");
    TKnightRig::Click(*view, "a1");
    EXPECT_EQ(view->GetSelectedCell(), nullptr);
    view->Init();
    EXPECT_TRUE(white->draw);
}

TEST(CMiniKnightView, SelectingAKnightMarksOnlyTheFreeCellsItJumpsTo)
{
    // The knight on b3 jumps to c1 (its c1) and a1 (its c2).
    const struct {
        std::map<std::string, std::string> others;
        bool c1Marked, c2Marked;
    } cases[] = {
        {{}, true, true},
        {{{"c1", "knight_black_1"}}, false, true},
        {{{"a1", "knight_black_1"}}, true, false},
        {{{"c1", "knight_black_1"}, {"a1", "knight_white_2"}}, false, false},
    };
    for (const auto& c : cases) {
        TKnightRig rig;
        std::map<std::string, std::string> knights = c.others;
        // Set after copying the others, so each case has the same knight to select, and only the
        // occupation of its two targets varies.
        knights["b3"] = "knight_white_1";
        CMiniKnightView* view = rig.Make(knights);
        TKnightRig::Click(*view, "b3");
        EXPECT_EQ(view->GetState(), CMiniKnightView::kSelected);
        EXPECT_EQ(view->GetSelectedCell(), TKnightRig::Cell(*view, "b3"));
        EXPECT_TRUE(TKnightRig::Cell(*view, "b3")->GetHighlight()->visible);
        // Here c1 is both the name of the link and the square it leads to, but the link c2 of b3
        // leads to square a1 and not to square c2.
        for (const auto& [square, marked] : {std::pair("c1", c.c1Marked), std::pair("a1", c.c2Marked)}) {
            CKnightCellEntity* cell = TKnightRig::Cell(*view, square);
            // Comparing with the flag checks both directions: a free cell must become a target,
            // and an occupied one must not, whatever the colour of the knight on it.
            EXPECT_EQ(cell->state == CKnightCellEntity::kTarget, marked) << square;
            EXPECT_EQ(cell->GetHighlight()->pulse, marked) << square;
        }
        // Nothing else pulses.
        for (const char* square : {"c3", "a2", "b1"})
            EXPECT_FALSE(TKnightRig::Cell(*view, square)->GetHighlight()->pulse) << square;
    }
}

TEST(CMiniKnightView, ASelectionEndsOnItsOwnCellOrAnotherCellButNotOutsideTheBoard)
{
    const struct {
        const char* click;  // "" : outside every cell
        bool kept;
    } cases[] = {
        {"b3", false},  // the selected knight's own cell
        {"a2", false},  // a cell it cannot jump to
        {"", true},
    };
    for (const auto& c : cases) {
        TKnightRig rig;
        CMiniKnightView* view = rig.Make({{"b3", "knight_white_1"}});
        TKnightRig::Click(*view, "b3");
        view->Update(0.01f);
        // The point (700, 500) lies off the board, whose cells cover 100 to 400 both ways. Such a
        // press hits no cell and leaves the selection alone.
        if (*c.click)
            TKnightRig::Click(*view, c.click);
        else
            view->OnMouseDown(700, 500);
        EXPECT_EQ(view->GetSelectedCell() != nullptr, c.kept) << c.click;
        EXPECT_EQ(view->GetState(), c.kept ? CMiniKnightView::kSelected : CMiniKnightView::kIdle);
        // The marks must go together with the selection; a target left over would still look like
        // a place to jump to with no knight chosen.
        EXPECT_EQ(TKnightRig::Cell(*view, "c1")->state == CKnightCellEntity::kTarget, c.kept) << c.click;
        EXPECT_EQ(TKnightRig::Cell(*view, "b3")->GetHighlight()->fadingOut, !c.kept) << c.click;
        // In all three cases the knight stays where it was: ending a selection is not a move.
        EXPECT_EQ(TKnightRig::Cell(*view, "b3")->knightId, "knight_white_1");
    }
}

TEST(CMiniKnightView, AJumpCrossesFirstTakesASecondIgnoresClicksAndLandsAtTheCellsLevel)
{
    TKnightRig rig;
    CMiniKnightView* view = rig.Make({{"a1", "knight_white_1"}, {"c3", "knight_black_1"}});
    CKnightGameEntity* white = view->FindKnight("knight_white_1");
    TKnightRig::Click(*view, "a1");
    // The sound of the selection is dropped here, so the list compared at the end holds just the
    // take-off and the landing.
    rig.log.clear();
    TKnightRig::Click(*view, "b3");
    EXPECT_EQ(view->GetState(), CMiniKnightView::kJumping);
    EXPECT_EQ(white->GetVisual()->level, CKnightGameEntity::kJumpLevel);
    // The board is already in its new state while the knight is still at the start of its flight.
    // Whatever reads the cells during a jump, such as a save or the win check, therefore finds the
    // knight on b3.
    EXPECT_EQ(TKnightRig::Cell(*view, "a1")->knightId, "");
    EXPECT_EQ(TKnightRig::Cell(*view, "b3")->knightId, "knight_white_1");
    EXPECT_EQ(TKnightRig::Cell(*view, "b3")->state, CKnightCellEntity::kOccupied);
    // c2 was the other cell a1 could reach, so its mark has to vanish once b3 has been chosen.
    EXPECT_FALSE(TKnightRig::Cell(*view, "c2")->GetHighlight()->pulse);
    // Half way along the curve a1, (b3.x, a1.y) twice, b3.
    view->Update(0.5f);
    TVec2 half;
    // The Bezier weights at the middle are 1, 3, 3 and 1 eighths, which gives x = (150 + 1050 +
    // 1050 + 350) / 8 = 325 and y = (150 + 450 + 450 + 250) / 8 = 162.5: the knight moves mostly
    // sideways first and then down.
    CubicBezierPoint(half, BezierCurve{TVec2(150, 150), TVec2(350, 150), TVec2(350, 150), TVec2(350, 250)}, 0.5f);
    EXPECT_EQ(white->GetVisual()->GetVector("entity.pos"), half);
    // A click meanwhile, even on the other knight, is ignored.
    TKnightRig::Click(*view, "c3");
    EXPECT_EQ(view->GetSelectedCell(), nullptr);
    // With the 0.01 s of the ignored click the flight has now had 1.01 s, just past its end, and
    // the position must be exactly the cell's centre with no overshoot.
    view->Update(0.5f);
    EXPECT_EQ(white->jumping, 0);
    EXPECT_EQ(view->GetState(), CMiniKnightView::kIdle);
    EXPECT_EQ(white->GetVisual()->GetPos(), TPoint(350, 250));
    EXPECT_EQ(white->GetVisual()->level, CKnightGameEntity::kLandedLevel);
    EXPECT_EQ(LinesOf(rig.log, "sound"), (std::vector<std::string>{"sound chess_up", "sound chess_set"}));
    // Drawn after its cell all the same: the list keeps it behind the cells.
    const auto& entities = view->GetEntities();
    // The list owns its entities through smart pointers, so the search compares the raw addresses.
    const auto index = [&](const CBaseEntity* e) {
        return std::find_if(entities.begin(), entities.end(), [&](const auto& p) { return p.get() == e; }) -
               entities.begin();
    };
    EXPECT_GT(index(white), index(TKnightRig::Cell(*view, "b3")));
}

TEST(CMiniKnightView, EveryColouredCellNeedsAKnightOfItsColour)
{
    const struct {
        std::map<std::string, std::string> knights;  // after the jump from a1 to b3
        std::map<std::string, std::string> colours;
        bool finishes;
    } cases[] = {
        {{{"a1", "knight_white_1"}}, {{"b3", "white"}}, true},
        // Cells without a colour never block.
        {{{"a1", "knight_white_1"}, {"c3", "knight_black_1"}}, {{"b3", "white"}, {"c3", "black"}}, true},
        {{{"a1", "knight_white_1"}}, {{"b3", "black"}}, false},
        {{{"a1", "knight_white_1"}}, {{"b3", "white"}, {"a2", "black"}}, false},
    };
    // The same jump is played in each case. The third fails because the knight has the wrong
    // colour, the fourth because the coloured cell a2 is still empty.
    for (const auto& c : cases) {
        TKnightRig rig;
        CMiniKnightView* view = rig.Make(c.knights, c.colours);
        TKnightRig::Jump(*view, "a1", "b3");
        ASSERT_EQ(TKnightRig::Cell(*view, "b3")->knightId, "knight_white_1");
        // The burst is only started here and never run, so the check counts its start instead of
        // asking whether the view is done.
        EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), c.finishes ? 1 : 0);
    }
}

TEST(CMiniKnightView, TheKnightsChangeCornersAndTheSolvedPuzzleReopensAsItWasWon)
{
    TKnightRig rig;
    CMiniKnightView* view = rig.Make(kStart, kGoal);
    // Both knights travel the same way round the tour, since they cannot pass each other on it.
    // White goes three squares and waits on a2, black goes four from c3 to a1, which white has
    // left, and then white takes the empty c3. Only that last jump satisfies both colours.
    for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{
             {"a1", "b3"}, {"b3", "c1"}, {"c1", "a2"}, {"c3", "b1"}, {"b1", "a3"}, {"a3", "c2"}, {"c2", "a1"},
             {"a2", "c3"}})
        TKnightRig::Jump(*view, from, to);
    EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 1);
    rig.RunBurst(*view);
    ASSERT_TRUE(view->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    TKnightRig::Click(*view, "a1");
    EXPECT_EQ(view->GetSelectedCell(), nullptr);

    TXmlNode saved("MINIKNIGHTVIEW");
    view->Save(saved);
    saved.Flush();
    // The quest is made to forget the view before it is deleted, so that it holds no pointer to a
    // dead view when the saved one is created.
    rig.quest->ForgetView(view);
    delete view;
    saved.RestartChildren();
    auto* again = SafeCast<CMiniKnightView>(rig.quest->CreateView(saved));
    ASSERT_NE(again, nullptr);
    // A solved puzzle is saved with its final places: the knights come back in exchanged corners,
    // drawn there and not at their start.
    EXPECT_EQ(TKnightRig::Cell(*again, "a1")->knightId, "knight_black_1");
    EXPECT_EQ(TKnightRig::Cell(*again, "c3")->knightId, "knight_white_1");
    EXPECT_EQ(again->FindKnight("knight_white_1")->GetVisual()->GetPos(), Centre("c3"));
    // The count is still the one from the win itself; reopening a solved puzzle must not run the
    // hook again.
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
}

TEST(CMiniKnightView, AStartedPuzzleSavedHalfWayComesBackAsTheDataHasIt)
{
    TKnightRig other;
    CMiniKnightView* started = other.Make(kStart, kGoal);
    // One move leaves a1 empty and c3 with the black knight, so neither colour of the goal is met
    // and the puzzle is saved unsolved.
    TKnightRig::Jump(*started, "a1", "b3");
    TXmlNode half("MINIKNIGHTVIEW");
    started->Save(half);
    half.Flush();
    other.quest->ForgetView(started);
    delete started;
    half.RestartChildren();
    auto* back = SafeCast<CMiniKnightView>(other.quest->CreateView(half));
    ASSERT_NE(back, nullptr);
    // Unlike a solved board, an unfinished one does not keep its moves: the knight is back on a1
    // and b3 is empty.
    EXPECT_EQ(TKnightRig::Cell(*back, "a1")->knightId, "knight_white_1");
    EXPECT_EQ(TKnightRig::Cell(*back, "b3")->knightId, "");
}

// Pieces deleted by a script: a knight gone in the air frees the clicks, and
// a coloured cell gone keeps the board from being right.
TEST(CMiniKnightView, APieceDeletedDuringPlayIsPassedOver)
{
    {
        TKnightRig rig;
        CMiniKnightView* view = rig.Make(kStart);
        rig.quest->SetCurrentView(view);
        TKnightRig::Click(*view, "a1");
        TKnightRig::Click(*view, "b3");
        // A tenth of a second into a flight of one second, so the knight is deleted in the air and
        // can never land.
        view->Update(0.1f);
        rig.quest->DeleteObj("knight_white_1");
        for (int i = 0; i < 25; ++i)
            view->Update(0.05f);
        // The black knight can be selected only if the view has left its jumping state, although
        // the knight it was waiting for no longer exists.
        TKnightRig::Click(*view, "c3");
        EXPECT_EQ(view->GetSelectedCell(), TKnightRig::Cell(*view, "c3"));
        rig.quest->SetCurrentView(nullptr);
    }
    {
        TKnightRig rig;
        CMiniKnightView* view = rig.Make(kStart, {{"b3", "white"}, {"c2", "black"}});
        rig.quest->SetCurrentView(view);
        rig.quest->DeleteObj("cell_c2");
        // The jump meets the only colour left on the board, yet the puzzle must not finish,
        // because the deleted c2 still wanted a black knight. Selecting a1 also has to cope with
        // its link to the missing cell.
        TKnightRig::Jump(*view, "a1", "b3");
        EXPECT_FALSE(view->IsDone());
        EXPECT_EQ(CurrentMiniFinish, nullptr);
        rig.quest->SetCurrentView(nullptr);
    }
}

TEST(CMiniKnightView, ACellNamingAnUnknownKnightIsEmptyAndSaysSo)
{
    TKnightRig rig;
    // The messages come while the view is being built, so the capture spans just that call and
    // ends before the first assertion can leave the test.
    testing::internal::CaptureStderr();
    // The cells are written in tour order, a1, b3, c1, so b3 claims the white knight first and c1
    // is the one reported as naming it again.
    CMiniKnightView* view = rig.Make({{"a1", "knight_red_9"}, {"b3", "knight_white_1"}, {"c1", "knight_white_1"}});
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(said.find("knight view room: the cell cell_a1 names no knight knight_red_9: the cell is empty"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("the cell cell_c1 names the already placed knight knight_white_1"), std::string::npos) << said;
    EXPECT_EQ(TKnightRig::Cell(*view, "a1")->state, CKnightCellEntity::kFree);
    TKnightRig::Click(*view, "a1");
    EXPECT_EQ(view->GetSelectedCell(), nullptr);
    // b3's knight may now jump to a1.
    TKnightRig::Jump(*view, "b3", "a1");
    EXPECT_EQ(TKnightRig::Cell(*view, "a1")->knightId, "knight_white_1");
}

// The jump that brings the last knight onto its colour wins before the
// knight has landed: a save at any frame of the jump or the burst builds the
// knights on their cells and the puzzle done once, and no press on a cell
// meanwhile selects a knight.
TEST(CMiniKnightView, AWinByTheJumpOntoTheLastColourIsKeptAndTakesNoMoreMoves)
{
    TKnightRig rig;
    TClosingRuns runs(
        rig, "room", [&rig]() -> CMiniGame* { return rig.Make(kStart, kGoal); },
        [](CMiniGame& game) {
            auto& view = static_cast<CMiniKnightView&>(game);
            // These are the first seven of the eight jumps that exchange the corners, each played
            // until the knight has landed; black is then on a1 and white waits on a2.
            for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{
                     {"a1", "b3"}, {"b3", "c1"}, {"c1", "a2"}, {"c3", "b1"}, {"b1", "a3"}, {"a3", "c2"}, {"c2", "a1"}})
                TKnightRig::Jump(view, from, to);
            // The winning move is made with two bare clicks in place of Jump, which would run the
            // time past the landing. The runs thus take over with the knight still in the air and
            // c3 already holding it.
            TKnightRig::Click(view, "a2");
            TKnightRig::Click(view, "c3");
        });
    ExpectAWinKeptFromItsWinningMove(runs);
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}
