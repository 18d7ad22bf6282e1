#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "animation/CHighlight.h"
#include "minigames/CMiniTowersView.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/views/PuzzleTestSupport.h"

namespace {

// Three bases of order 0 in columns at x = 100, 300 and 500 (the start base
// "tower0", "buf", "dest"; 100 x 20 with their top at y = 400) and pieces
// tower1 (the widest) to tower5, 20 high, stacked on tower0 from the file.
// Column zones "resp_<base>" 160 x 300 over each base.
struct TTowerRig : TPuzzleRig {
    TTowerRig()
    {
        std::vector<TTestPicture> layers = {{"back", 0, 0, 64, 48}};
        for (const auto& [base, x] : {std::pair("tower0", 100), std::pair("buf", 300), std::pair("dest", 500)}) {
            layers.push_back({std::string("resp_") + base, x - 80, 110, 160, 300});
            layers.push_back({base, x - 50, 400, 100, 20});
        }
        for (int t = 0; t < 5; ++t)
            for (int m = t + 1; m <= 5; ++m)
                // A piece lying on the piece (or base) of order t, in the start stack at x = 100.
                layers.push_back({"_tower" + std::to_string(t) + "_" + std::to_string(m), 99, 389 - 20 * t, 2, 2});
        for (int k = 0; k <= 5; ++k)
            layers.push_back({"tower" + std::to_string(k) + "_shad", 60, 400 - 20 * k, 80, 6});
        for (int k = 1; k <= 5; ++k)
            layers.push_back({"tower" + std::to_string(k), 100 - (50 - 5 * k), 380 - 20 * (k - 1), 100 - 10 * k, 20});
        quest->AddAsset("room", WritePictureFolder("towers", layers));
    }

    CMiniTowersView* Make(const std::string& attributes = R"(is_init="true")", const std::string& extra = "")
    {
        std::string children = std::string(kPuzzleScript) + R"(<TOWER id="tower0" order="0" next="tower1"/>)" +
                               R"(<TOWER id="buf" order="0"/><TOWER id="dest" order="0"/>)";
        for (int k = 1; k <= 5; ++k)
            children += "<TOWER id=\"tower" + std::to_string(k) + "\" order=\"" + std::to_string(k) + "\" prev=\"" +
                        (k == 1 ? std::string("tower0") : "tower" + std::to_string(k - 1)) + "\"" +
                        (k < 5 ? " next=\"tower" + std::to_string(k + 1) + "\"" : std::string()) + "/>";
        for (const char* base : {"tower0", "buf", "dest"})
            children += std::string("<RESPONDER id=\"resp_") + base + "\" base=\"" + base + "\"/>";
        return SafeCast<CMiniTowersView>(MakePuzzle(children + extra, attributes, "MINITOWERSVIEW"));
    }

    static CMiniTower* Piece(CMiniTowersView& view, const std::string& id) { return view.FindTower(id); }

    // A click on the middle of a piece's picture, or on a column's zone above its stack.
    static void ClickPiece(CMiniTowersView& view, const std::string& id)
    {
        const TPoint at = view.FindTower(id)->GetVisual()->GetPos();
        view.Update(0.01f);
        view.OnMouseDown(at.x, at.y);
    }
    static void ClickColumn(CMiniTowersView& view, int x)
    {
        view.Update(0.01f);
        view.OnMouseDown(x, 150);
    }

    // The ids from the bottom of a stack up.
    static std::string Stack(CMiniTowersView& view, const std::string& base)
    {
        std::string ids;
        for (CMiniTower* piece = view.FindTower(base)->next.GetRaw(); piece; piece = piece->next.GetRaw())
            ids += piece->GetId().substr(5);
        return ids;
    }

    // Moves the top piece of one column onto another as a player does.
    static void Move(CMiniTowersView& view, const std::string& from, int toX)
    {
        ClickPiece(view, view.TopOf(*view.FindTower(from))->GetId());
        ClickColumn(view, toX);
    }

    // The whole tower from "tower0" onto "dest" in the classic moves: n
    // pieces from one column to another over the third. The last put is the
    // winning move.
    static void MoveTower(CMiniTowersView& view)
    {
        const std::map<std::string, int> column = {{"tower0", 100}, {"buf", 300}, {"dest", 500}};
        std::function<void(int, const std::string&, const std::string&, const std::string&)> hanoi =
            [&](int n, const std::string& from, const std::string& to, const std::string& over) {
                if (n == 0)
                    return;
                hanoi(n - 1, from, over, to);
                Move(view, from, column.at(to));
                hanoi(n - 1, over, to, from);
            };
        hanoi(5, "tower0", "dest", "buf");
    }
};

} // namespace

TEST(CMiniTowersView, IsAPuzzleViewWhosePiecesLieAsTheFileStacksThem)
{
    TTowerRig rig;
    CMiniTowersView* view = rig.Make();
    ASSERT_NE(view, nullptr);
    for (const void* id : {CMiniTowersView::ClassId(), CMiniGame::ClassId(), CView::ClassId(), IView::ClassId()})
        EXPECT_TRUE(view->IsKindOf(id));
    EXPECT_EQ(view->GetKind(), "MINITOWERSVIEW");
    EXPECT_EQ(TTowerRig::Stack(*view, "tower0"), "12345");
    EXPECT_EQ(TTowerRig::Stack(*view, "dest"), "");
    CMiniTower* third = TTowerRig::Piece(*view, "tower3");
    EXPECT_EQ(third->order, 3);
    EXPECT_EQ(third->GetShadow()->level, CMiniTowersView::kShadowLevel);
    EXPECT_EQ(third->shadowOffset, TPoint(100 - 100, 343 - 350));
    // The empty bases share the start base's shadow, moved by their offset from it.
    EXPECT_EQ(TTowerRig::Piece(*view, "dest")->GetShadow()->GetPos(), TPoint(500, 403));
}

TEST(CMiniTowersView, OnlyAnUncoveredPieceGlowsAndLiftsAndNeverABase)
{
    TTowerRig rig;
    CMiniTowersView* view = rig.Make();
    CMiniTower* covered = TTowerRig::Piece(*view, "tower2");
    CMiniTower* top = TTowerRig::Piece(*view, "tower5");
    const TPoint coveredAt = covered->GetVisual()->GetPos(), topAt = top->GetVisual()->GetPos();
    // The covered piece's rim sticks out left of the pieces above it.
    const TPoint rim(coveredAt.x - 35, coveredAt.y);
    view->OnMouseMove(rim.x, rim.y);
    EXPECT_FALSE(covered->hovered);
    view->OnMouseMove(topAt.x, topAt.y);
    EXPECT_TRUE(top->hovered);
    EXPECT_TRUE(top->GetHighlight()->visible);
    view->OnMouseMove(600, 50);
    EXPECT_FALSE(top->hovered);

    for (const char* inert : {"tower2", "dest"}) {
        TTowerRig::ClickPiece(*view, inert);
        EXPECT_EQ(view->GetSelected(), nullptr) << inert;
        EXPECT_EQ(rig.quest->GetHandItem(), nullptr) << inert;
    }
    TTowerRig::ClickPiece(*view, "tower5");
    EXPECT_EQ(view->GetSelected(), top);
    EXPECT_EQ(rig.quest->GetHandItem(), top);
    EXPECT_TRUE(top->isSelected);
    EXPECT_EQ(TTowerRig::Stack(*view, "tower0"), "1234");
    EXPECT_TRUE(rig.Logged("quest CatchObj tower5"));
}

TEST(CMiniTowersView, AHeldPieceGoesOnlyOntoALowerOrder)
{
    const struct {
        int held, target;
        bool onBase;
        bool put;
    } cases[] = {
        {5, 4, false, true},
        {5, 0, true, true},
        {2, 0, true, true},
        {3, 3, false, false},
        {3, 4, false, false},
        // A base of too high an order refuses like a piece.
        {3, 3, true, false},
    };
    for (const auto& c : cases) {
        TTowerRig rig;
        CMiniTowersView* view = rig.Make();
        TTowerRig::ClickPiece(*view, "tower5");
        CMiniTower* held = view->GetSelected();
        ASSERT_NE(held, nullptr);
        held->order = c.held;
        CMiniTower* target = TTowerRig::Piece(*view, c.onBase ? "buf" : "tower4");
        target->order = c.target;
        rig.log.clear();
        EXPECT_EQ(view->TryTake(*target), c.put) << c.held << " onto " << c.target;
        EXPECT_EQ(view->GetSelected() == nullptr, c.put);
        EXPECT_EQ(target->next.GetRaw() == held, c.put);
        EXPECT_EQ(rig.Count("sound bashni_set"), c.put ? 1 : 0);
        EXPECT_EQ(rig.quest->GetHandItem() == held, !c.put);
    }
}

TEST(CMiniTowersView, APutPieceStandsByTheLayoutOfItsTargetsOrderMovedToWhereTheTargetStands)
{
    TTowerRig rig;
    CMiniTowersView* view = rig.Make();
    CMiniTower* roof = TTowerRig::Piece(*view, "tower5");
    const struct {
        int x;
        const char* column;
        TPoint at;
    } puts[] = {
        // Onto an empty base: the layout of order 0, moved by the base's offset from tower0.
        {300, "buf", TPoint(300, 390)},
        {500, "dest", TPoint(500, 390)},
        // Onto a piece: the layout of its order, where that piece stands.
        {100, "tower0", TPoint(100, 310)},
    };
    for (const auto& p : puts) {
        TTowerRig::ClickPiece(*view, "tower5");
        ASSERT_EQ(view->GetSelected(), roof);
        TTowerRig::ClickColumn(*view, p.x);
        EXPECT_EQ(view->GetSelected(), nullptr) << p.column;
        EXPECT_EQ(TTowerRig::Stack(*view, p.column).back(), '5') << p.column;
        EXPECT_EQ(roof->GetVisual()->GetPos(), p.at) << p.column;
        EXPECT_EQ(roof->GetShadow()->GetPos(), TPoint(p.at.x, p.at.y - 7)) << p.column;
        EXPECT_EQ(roof->GetOwner(), view);
    }
    EXPECT_TRUE(rig.Logged("quest PutObj tower5 room"));
}

TEST(CMiniTowersView, OnlyTowerOneToFiveInOrderOnDestFinishes)
{
    const struct {
        const char* dest;
        bool finishes;
    } cases[] = {
        {"12345", true},
        {"1234", false},
        {"21345", false},
        {"12354", false},
        {"", false},
    };
    for (const auto& c : cases) {
        TTowerRig rig;
        CMiniTowersView* view = rig.Make();
        for (CMiniTower* piece : view->GetTowers())
            piece->next = nullptr;
        CMiniTower* top = TTowerRig::Piece(*view, "dest");
        for (const char* k = c.dest; *k; ++k) {
            CMiniTower* piece = TTowerRig::Piece(*view, std::string("tower") + *k);
            piece->PlaceOn(*top);
            top = piece;
        }
        view->CheckDest();
        EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), c.finishes ? 1 : 0) << c.dest;
    }
}

TEST(CMiniTowersView, TheWholeTowerMovedToDestBurstsOnceThenOnReadyAndReopensBuilt)
{
    TTowerRig rig;
    CMiniTowersView* view = rig.Make();
    TTowerRig::MoveTower(*view);
    EXPECT_EQ(TTowerRig::Stack(*view, "dest"), "12345");
    EXPECT_EQ(rig.Count("sound bashni_set"), 31);
    EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 1);
    rig.RunBurst(*view);
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    // Solved, nothing lifts any more.
    TTowerRig::ClickPiece(*view, "tower5");
    EXPECT_EQ(view->GetSelected(), nullptr);

    TXmlNode saved("MINITOWERSVIEW");
    view->Save(saved);
    saved.Flush();
    rig.quest->ForgetView(view);
    delete view;
    saved.RestartChildren();
    auto* again = SafeCast<CMiniTowersView>(rig.quest->CreateView(saved));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsDone());
    EXPECT_EQ(TTowerRig::Stack(*again, "dest"), "12345");
    EXPECT_EQ(TTowerRig::Stack(*again, "tower0"), "");
    EXPECT_EQ(TTowerRig::Piece(*again, "tower1")->GetVisual()->GetPos(), TPoint(500, 390));
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
}

TEST(CMiniTowersView, AHeldPieceStaysInTheHandUntilThePuzzleClosesOrIsSkipped)
{
    for (const char* ending : {"close", "skip"}) {
        TTowerRig rig;
        CMiniTowersView* view = rig.Make();
        TTowerRig::ClickPiece(*view, "tower5");
        CMiniTower* held = view->GetSelected();
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(view->OnRightMouseDown(10, 10));
        rig.quest->PushFromHand();
        EXPECT_EQ(rig.quest->GetHandItem(), held) << ending;
        EXPECT_EQ(view->GetSelected(), held) << ending;
        if (std::string(ending) == "close")
            view->OnClose();
        else
            EXPECT_TRUE(view->OnSkip());
        EXPECT_EQ(rig.quest->GetHandItem(), nullptr) << ending;
        EXPECT_EQ(view->GetSelected(), nullptr) << ending;
        EXPECT_FALSE(held->isSelected);
        EXPECT_EQ(TTowerRig::Stack(*view, "tower0"), "12345") << ending;
        EXPECT_EQ(held->GetVisual()->GetPos(), TPoint(100, 310)) << ending;
        EXPECT_EQ(rig.Count("sound bashni_set"), 0) << ending;
    }
}

TEST(CMiniTowersView, APuzzleSavedWithAPieceInTheHandComesBackWhole)
{
    TTowerRig rig;
    CMiniTowersView* view = rig.Make();
    TTowerRig::Move(*view, "tower0", 500);
    TTowerRig::ClickPiece(*view, "tower4");
    ASSERT_NE(rig.quest->GetHandItem(), nullptr);
    TXmlNode saved("MINITOWERSVIEW");
    view->Save(saved);
    saved.Flush();
    rig.quest->ClearHand().reset();
    rig.quest->ForgetView(view);
    delete view;

    saved.RestartChildren();
    auto* again = SafeCast<CMiniTowersView>(rig.quest->CreateView(saved));
    ASSERT_NE(again, nullptr);
    // Nothing of the stacking is kept: the file's stacks, every piece once.
    EXPECT_EQ(again->GetTowers().size(), 8u);
    EXPECT_EQ(TTowerRig::Stack(*again, "tower0"), "12345");
    EXPECT_EQ(TTowerRig::Stack(*again, "dest"), "");
    EXPECT_EQ(TTowerRig::Piece(*again, "tower4")->GetVisual()->GetPos(), TPoint(100, 330));
    // The save writes the column zones before the bases they name: they still find them.
    TTowerRig::Move(*again, "tower0", 500);
    EXPECT_EQ(TTowerRig::Stack(*again, "dest"), "5");
}

TEST(CMiniTowersView, DamagedStacksSayWhatIsWrongAndStillPlay)
{
    const struct {
        const char* extra;
        const char* said;  // "" : nothing to say
    } cases[] = {
        {R"(<TOWER id="low" order="3"/>)", "towers view room: the base low has the order 3, not below every piece's (1)"},
        // Two pieces lying on each other in a circle: walks up a stack end.
        {R"(<TOWER id="tower6" order="6" prev="tower7" next="tower7"/><TOWER id="tower7" order="7" prev="tower6" next="tower6"/>)",
         ""},
        {R"(<RESPONDER id="resp_none" base="nowhere"/><TOWER id="ghost" order="2" prev="tower0"/>)",
         "view room: no layer ghost"},
    };
    for (const auto& c : cases) {
        TTowerRig rig;
        testing::internal::CaptureStderr();
        CMiniTowersView* view = rig.Make(R"(is_init="true")", c.extra);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_NE(view, nullptr) << c.extra;
        if (*c.said) {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
        for (CMiniTower* piece : view->GetTowers())
            EXPECT_NE(view->TopOf(*piece), nullptr);
        TTowerRig::Move(*view, "tower0", 500);
        TTowerRig::ClickColumn(*view, 700);
        EXPECT_EQ(TTowerRig::Stack(*view, "dest"), "5") << c.extra;
        view->CheckDest();
        EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 0);
    }
}

// The piece that completes the tower on "dest" wins at its click: a save at
// any frame of the burst builds the tower on "dest" and the puzzle done
// once, and no press on a piece or a column, then or once done, lifts one.
TEST(CMiniTowersView, AWinByTheLastPieceIsKeptAndTakesNoMoreMoves)
{
    TTowerRig rig;
    TClosingRuns runs(
        rig, "room", [&rig]() -> CMiniGame* { return rig.Make(); },
        [](CMiniGame& game) { TTowerRig::MoveTower(static_cast<CMiniTowersView&>(game)); });
    ExpectAWinKeptFromItsWinningMove(runs);
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}
