#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "engine/util/TRandom.h"
#include "scene/entities/CBrickGameEntity.h"
#include "scene/entities/CVisual.h"
#include "tests/views/PuzzleTestSupport.h"
#include "tests/views/ViewLook.h"
#include "views/CBrickGameView.h"

namespace {

// Bricks b1..bN side by side, 100 units wide, under a wall "stena".
struct TBrickRig : TPuzzleRig {
    explicit TBrickRig(int count = 4)
    {
        std::vector<TTestPicture> layers = {{"back", 0, 0, 64, 48}, {"stena", 0, 400, 800, 100}};
        for (int i = 1; i <= count; ++i)
            layers.push_back({"b" + std::to_string(i), 100 * i, 100, 100, 100});
        quest->AddAsset("room", WritePictureFolder("bricks", layers));
        for (int i = 1; i <= count; ++i)
            bricks += R"(<BRICK id="b)" + std::to_string(i) + R"("/>)";
    }

    CBrickGameView* Make(const std::string& attributes = R"(fall_speed="100" sound="drop" sound_get="lift")")
    {
        EngineSrand(seed);
        return SafeCast<CBrickGameView>(
            MakePuzzle(std::string(kPuzzleScript) + R"(<ENTITY id="stena" defModel="stena"/>)" + bricks, attributes,
                       "BRICKGAMEVIEW"));
    }

    // Clicks every brick into its own slot, as a player would.
    static void Solve(CBrickGameView& view)
    {
        for (int pass = 0; pass < 10 && !view.IsSolved(); ++pass)
            for (const auto& [slot, first] : view.GetSlots()) {
                CBrickGameEntity* standing = view.GetSlots().at(slot);
                if (standing->GetId() == slot)
                    continue;
                CBrickGameEntity* own = nullptr;
                for (CBrickGameEntity* brick : view.GetBricks())
                    own = brick->GetId() == slot ? brick : own;
                if (!own)
                    continue;
                const TPoint from = own->GetPos(), to = standing->GetPos();
                view.Update(0.01f);
                view.OnMouseDown(from.x, from.y);
                view.Update(0.01f);
                view.OnMouseDown(to.x, to.y);
            }
    }

    std::string bricks;
    unsigned seed = 1;
};

TPoint SlotCentre(int index) { return TPoint(100 * index + 50, 150); }

// What a player sees of the wall: the brick drawn on each slot's place, the
// slots in the picture's order ("-" for a place no brick covers).
std::vector<std::string> WallSeen(CBrickGameView& view, THeadlessDevice& device, int count)
{
    std::vector<std::string> wall(static_cast<size_t>(count), "-");
    for (const SViewLook::SPart& part : LookOf(view, device).entities) {
        if (part.id[0] != 'b' || part.quads.empty() || part.quads.front().vertices.empty())
            continue;
        float x = 0;
        for (const SVertex& corner : part.quads.front().vertices)
            x += corner.x / static_cast<float>(part.quads.front().vertices.size());
        const int slot = static_cast<int>(x) / 100;
        if (slot >= 1 && slot <= count)
            wall[static_cast<size_t>(slot - 1)] = part.id;
    }
    return wall;
}

// The arrangement the view last logged, one brick id per slot.
std::vector<std::string> WallLogged(const std::vector<std::string>& log)
{
    const std::vector<std::string> lines = LinesOf(log, "view room bricks ");
    std::vector<std::string> wall;
    std::istringstream words(lines.empty() ? std::string() : lines.back().substr(17));
    for (std::string id; words >> id;)
        wall.push_back(id);
    return wall;
}

} // namespace

TEST(CBrickGameView, IsAPuzzleViewWhoseShuffleLeavesEveryBrickOnASlot)
{
    TBrickRig rig;
    CBrickGameView* view = rig.Make();
    ASSERT_NE(view, nullptr);
    for (const void* id : {CBrickGameView::ClassId(), CMiniGame::ClassId(), CView::ClassId(), IView::ClassId()})
        EXPECT_TRUE(view->IsKindOf(id));
    EXPECT_EQ(view->GetKind(), "BRICKGAMEVIEW");
    ASSERT_EQ(view->GetBricks().size(), 4u);
    // A permutation: each slot holds one brick, standing on that slot's layer at level 5.
    std::set<const CBrickGameEntity*> seen;
    for (const auto& [slot, brick] : view->GetSlots()) {
        seen.insert(brick);
        EXPECT_EQ(brick->GetPos(), SlotCentre(slot[1] - '0')) << slot;
        EXPECT_EQ(brick->GetLevel(), CBrickGameView::kBrickLevel);
        EXPECT_EQ(brick->GetSecondVisual()->level, CBrickGameView::kHighlightLevel);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_FALSE(view->IsSolved());
    // The shuffle is silent.
    EXPECT_TRUE(LinesOf(rig.log, "sound").empty());
}

TEST(CBrickGameView, AClickOnEmptySpacePutsTheLiftedBrickBackWithTheDropSound)
{
    TBrickRig rig;
    CBrickGameView* view = rig.Make();
    view->Update(0.01f);
    CBrickGameEntity* brick = view->GetSlots().at("b2");
    view->OnMouseDown(SlotCentre(2).x, SlotCentre(2).y);
    EXPECT_EQ(view->GetSelectedBrick(), brick);
    EXPECT_EQ(brick->GetLevel(), CBrickGameView::kLiftedLevel);
    EXPECT_EQ(LinesOf(rig.log, "sound"), std::vector<std::string>{"sound lift"});
    view->OnMouseMove(700, 300);
    EXPECT_EQ(brick->GetPos(), TPoint(700, 300));
    view->Update(0.01f);
    view->OnMouseDown(700, 300);
    EXPECT_EQ(view->GetSelectedBrick(), nullptr);
    EXPECT_EQ(brick->GetPos(), SlotCentre(2));
    EXPECT_EQ(brick->GetLevel(), CBrickGameView::kBrickLevel);
    EXPECT_EQ(view->GetSlots().at("b2"), brick);
    EXPECT_EQ(LinesOf(rig.log, "sound"), (std::vector<std::string>{"sound lift", "sound drop"}));
}

TEST(CBrickGameView, ASwapExchangesPlacesAndSlots)
{
    TBrickRig rig;
    CBrickGameView* view = rig.Make();
    CBrickGameEntity* first = view->GetSlots().at("b1");
    CBrickGameEntity* third = view->GetSlots().at("b3");
    view->Update(0.01f);
    view->OnMouseDown(SlotCentre(1).x, SlotCentre(1).y);
    view->Update(0.01f);
    view->OnMouseDown(SlotCentre(3).x + 10, SlotCentre(3).y + 10);
    EXPECT_EQ(first->GetPos(), SlotCentre(3));
    EXPECT_EQ(third->GetPos(), SlotCentre(1));
    EXPECT_EQ(view->GetSlots().at("b1"), third);
    EXPECT_EQ(view->GetSlots().at("b3"), first);
    EXPECT_EQ(view->FindSlotOf(first), "b3");
}

TEST(CBrickGameView, AfterASwapOnlyTheBrickUnderTheStillPointerIsLit)
{
    TBrickRig rig;
    CBrickGameView* view = rig.Make();
    CBrickGameEntity* lifted = view->GetSlots().at("b1");
    CBrickGameEntity* other = view->GetSlots().at("b3");
    view->Update(0.01f);
    view->OnMouseMove(SlotCentre(1).x, SlotCentre(1).y);
    view->OnMouseDown(SlotCentre(1).x, SlotCentre(1).y);
    view->OnMouseMove(SlotCentre(3).x, SlotCentre(3).y);
    for (int i = 0; i < 20; ++i)
        view->Update(0.05f);
    view->OnMouseDown(SlotCentre(3).x, SlotCentre(3).y);
    ASSERT_EQ(other->GetPos(), SlotCentre(1));
    // The pointer has not moved since the swap.
    for (int i = 0; i < 20; ++i)
        view->Update(0.05f);
    EXPECT_FLOAT_EQ(other->GetSecondVisual()->GetFloat("entity.trans"), 0);
    EXPECT_FLOAT_EQ(lifted->GetSecondVisual()->GetFloat("entity.trans"), 0.5f);
}

TEST(CBrickGameView, TheShufflePassesSolvedArrangementsWithoutABurst)
{
    // Three bricks: the draws nearly always pick slots 0 and 1, so the
    // shuffle swaps two bricks back and forth through the solved picture.
    TBrickRig rig(3);
    int swaps = 0;
    EngineSrand(1);
    for (int step = 0; step < CBrickGameView::kShuffleSteps; ++step) {
        const int i = static_cast<int>(static_cast<double>(EngineRand()) / kRandMax * 2);
        const int j = static_cast<int>(static_cast<double>(EngineRand()) / kRandMax * 2);
        swaps += i != j;
    }
    // The second swap of the same two bricks puts the picture together again.
    ASSERT_GE(swaps, 2);
    CBrickGameView* view = rig.Make();
    EXPECT_EQ(CurrentMiniFinish, nullptr);
    EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 0);
    EXPECT_FALSE(view->IsDone());
}

// A script takes a brick away (a DeleteObj): clicks, hovers and frames pass
// it over, and the other bricks put together leave its slot empty, never the
// whole picture; the view built again from its save holds it as gone too.
TEST(CBrickGameView, ABrickThatLeftLeavesItsSlotEmptyAndThePictureIsNeverWhole)
{
    TBrickRig rig;
    CBrickGameView* view = rig.Make();
    // Seed 1 leaves the fourth brick in its own slot.
    ASSERT_EQ(view->GetSlots().at("b4")->GetId(), "b4");
    rig.quest->DeleteObj("b4");
    view->Update(0.01f);
    for (int i = 1; i <= 4; ++i) {
        view->OnMouseMove(SlotCentre(i).x, SlotCentre(i).y);
        view->OnMouseDown(SlotCentre(i).x, SlotCentre(i).y);
        view->Update(0.01f);
    }
    EXPECT_EQ(view->GetBricks().size(), 3u);
    EXPECT_EQ(view->GetSlots().count("b4"), 0u);
    // The other bricks, each put into its own slot: no burst.
    TBrickRig::Solve(*view);
    for (const auto& [slot, standing] : view->GetSlots())
        EXPECT_EQ(standing->GetId(), slot);
    EXPECT_FALSE(view->IsSolved());
    CBrickGameView* again = rig.Rebuild<CBrickGameView>(*view);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetBricks().size(), 3u);
    TBrickRig::Solve(*again);
    EXPECT_FALSE(again->IsSolved());
    EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 0);
}

TEST(CBrickGameView, AShuffleThatEndsInTheWholePictureStillStartsUnsolved)
{
    // With three bricks a shuffle swaps slots 0 and 1 only (the last slot is
    // drawn once in 32768 draws): an even number of swaps ends whole.
    int endedWhole = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        EngineSrand(seed);
        int swaps = 0;
        for (int step = 0; step < CBrickGameView::kShuffleSteps; ++step) {
            const int i = static_cast<int>(static_cast<double>(EngineRand()) / kRandMax * 2);
            const int j = static_cast<int>(static_cast<double>(EngineRand()) / kRandMax * 2);
            swaps += i != j;
        }
        endedWhole += swaps % 2 == 0;
        TBrickRig rig(3);
        rig.seed = seed;
        CBrickGameView* view = rig.Make();
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(view->IsSolved()) << "seed " << seed;
        EXPECT_TRUE(LinesOf(rig.log, "sound").empty()) << "seed " << seed;
        EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 0) << "seed " << seed;
    }
    ASSERT_GT(endedWhole, 0);
}

// Built again and again from its save (a quit, a location switch), after the
// player has swapped and lifted bricks: at every build the slots hold the
// bricks the player sees on their places, the arrangement logged reads the
// wall in its order, and the wall put together by what is shown finishes.
TEST(CBrickGameView, EveryBuildHoldsAndLogsTheBricksThePlayerSees)
{
    TBrickRig rig;
    CBrickGameView* view = rig.Make();
    for (int build = 1; build <= 4; ++build) {
        SCOPED_TRACE("build " + std::to_string(build));
        view->Update(0.01f);
        const std::vector<std::string> seen = WallSeen(*view, *rig.render.device, 4);
        for (int i = 1; i <= 4; ++i) {
            const std::string slot = "b" + std::to_string(i);
            ASSERT_EQ(view->GetSlots().count(slot), 1u) << slot;
            EXPECT_EQ(view->GetSlots().at(slot)->GetId(), seen[static_cast<size_t>(i - 1)]) << slot;
        }
        EXPECT_EQ(WallLogged(rig.log), seen);
        // The player swaps the first two slots, lifts the last brick and puts it back.
        for (const TPoint& at : {SlotCentre(1), SlotCentre(2), SlotCentre(4), TPoint(700, 300)}) {
            view->OnMouseDown(at.x, at.y);
            view->Update(0.01f);
        }
        ASSERT_FALSE(view->IsDone());
        rig.quest->ForgetView(view);
        std::unique_ptr<CBrickGameView> old(view);
        view = rig.Rebuild<CBrickGameView>(*old);
        ASSERT_NE(view, nullptr);
    }
    TBrickRig::Solve(*view);
    EXPECT_EQ(WallSeen(*view, *rig.render.device, 4), (std::vector<std::string>{"b1", "b2", "b3", "b4"}));
    EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 1);
}

TEST(CBrickGameView, TheWinBurstsOnceThenTheFallOfFiveHundredTwentyRunsOnReady)
{
    TBrickRig rig;
    CBrickGameView* view = rig.Make();
    TBrickRig::Solve(*view);
    ASSERT_TRUE(view->IsSolved());
    EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 1);
    EXPECT_FALSE(view->IsReleased());
    rig.RunBurst(*view);
    ASSERT_TRUE(view->IsReleased());
    for (CBrickGameEntity* brick : view->GetBricks())
        EXPECT_TRUE(brick->stopped);
    // OnReady runs in the very frame in which the fall reaches 520.
    float before = view->FallOffset;
    while (rig.Count("hook OnReady room -> true") == 0 && view->FallOffset < 1000) {
        before = view->FallOffset;
        view->Update(0.05f);
    }
    EXPECT_LT(before, CBrickGameView::kFallDistance);
    EXPECT_GE(view->FallOffset, CBrickGameView::kFallDistance);
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(view->FindEntity("stena")->GetVisual()->GetPos().y, 450 + static_cast<int>(view->FallOffset));
    view->Update(0.05f);
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 1);
}

TEST(CBrickGameView, ASolvedPuzzleLoadsFallenAndTakesNoClicks)
{
    TBrickRig rig;
    CBrickGameView* view = rig.Make();
    TBrickRig::Solve(*view);
    rig.RunBurst(*view);
    for (int i = 0; i < 200 && !view->IsDone(); ++i)
        view->Update(0.05f);
    ASSERT_TRUE(view->IsDone());
    TXmlNode saved("BRICKGAMEVIEW");
    view->Save(saved);
    rig.quest->ForgetView(view);
    delete view;
    rig.log.clear();

    saved.RestartChildren();
    CBrickGameView again(saved, rig.quest.get());
    EXPECT_TRUE(again.IsDone());
    EXPECT_TRUE(again.IsReleased());
    // The whole fall: the bricks 520 below their places, the wall where the fall left it.
    EXPECT_FLOAT_EQ(again.FallOffset, CBrickGameView::kFallDistance);
    const TPoint fallen = again.GetSlots().at("b1")->GetPos();
    EXPECT_EQ(fallen.y, 150 + 520);
    EXPECT_EQ(again.FindEntity("stena")->GetVisual()->GetPos().y, 450 + 520);
    again.Update(0.01f);
    again.OnMouseDown(fallen.x, fallen.y);
    again.OnMouseMove(fallen.x, fallen.y);
    EXPECT_EQ(again.GetSelectedBrick(), nullptr);
    EXPECT_TRUE(LinesOf(rig.log, "sound").empty());
    EXPECT_EQ(again.GetBricks().front()->highlight, 0.0f);
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 0);
}

// The fall ends where it completes the puzzle. A done view is saved as the
// fall left it and built there: the same at every build (the wall fell again
// from its saved place at every start, 2000 lower each time in the game).
TEST(CBrickGameView, ADoneViewIsSavedWhereItsFallEndedAndBuiltThereAtEveryBuild)
{
    TBrickRig rig;
    CBrickGameView* view = rig.Make();
    TBrickRig::Solve(*view);
    rig.RunBurst(*view);
    for (int i = 0; i < 200 && !view->IsDone(); ++i)
        view->Update(0.05f);
    ASSERT_TRUE(view->IsDone());
    // Done, the fall stands still however long the view stays.
    for (int i = 0; i < 100; ++i)
        view->Update(0.05f);
    EXPECT_FLOAT_EQ(view->FallOffset, CBrickGameView::kFallDistance);
    EXPECT_EQ(view->FindEntity("stena")->GetVisual()->GetPos().y, 450 + 520);
    const SViewLook left = LookOf(*view, *rig.render.device);

    for (int build = 1; build <= 3; ++build) {
        SCOPED_TRACE("build " + std::to_string(build));
        TXmlNode saved("BRICKGAMEVIEW");
        view->Save(saved);
        saved.Flush();
        rig.quest->ForgetView(view);
        delete view;
        saved.RestartChildren();
        view = SafeCast<CBrickGameView>(rig.quest->CreateView(saved));
        ASSERT_NE(view, nullptr);
        view->OnOpen();
        for (int i = 0; i < 100; ++i)
            view->Update(0.05f);
        EXPECT_EQ(view->FindEntity("stena")->GetVisual()->GetPos().y, 450 + 520);
        EXPECT_EQ(view->GetSlots().at("b1")->GetPos().y, 150 + 520);
        EXPECT_EQ(LookDifference(LookOf(*view, *rig.render.device), left), "");
    }
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
}

// Saved while it falls (the finish recorded, not yet done), the puzzle is
// built whole again, with its wall where the fall started; completed on
// opening, it falls once, as far as the fall it was saved in.
TEST(CBrickGameView, ASaveTakenWhileItFallsIsBuiltWholeAndFallsOnce)
{
    TBrickRig rig;
    CBrickGameView* view = rig.Make();
    TBrickRig::Solve(*view);
    rig.RunBurst(*view);
    for (int i = 0; i < 40; ++i)
        view->Update(0.05f);
    ASSERT_FALSE(view->IsDone());
    ASSERT_GT(view->FallOffset, 100);
    TXmlNode saved("BRICKGAMEVIEW");
    view->Save(saved);
    rig.quest->ForgetView(view);
    delete view;

    saved.RestartChildren();
    CBrickGameView again(saved, rig.quest.get());
    EXPECT_TRUE(again.IsSolved());
    EXPECT_EQ(again.FindEntity("stena")->GetVisual()->GetPos().y, 450);
    again.CompleteFinish();
    for (int i = 0; i < 200 && !again.IsDone(); ++i)
        again.Update(0.05f);
    ASSERT_TRUE(again.IsDone());
    EXPECT_TRUE(again.IsSolved());
    EXPECT_LT(again.FallOffset, CBrickGameView::kFallDistance + 10);
    EXPECT_EQ(again.FindEntity("stena")->GetVisual()->GetPos().y, 450 + static_cast<int>(again.FallOffset));
}

TEST(CBrickGameView, WithoutAFallSpeedTheBricksStillFallAndThePuzzleCompletes)
{
    for (const char* attributes : {R"(sound="drop")", R"(fall_speed="0")", R"(fall_speed="fast")"}) {
        TBrickRig rig;
        testing::internal::CaptureStderr();
        CBrickGameView* view = rig.Make(attributes);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("brick view room: fall_speed"), std::string::npos) << attributes;
        EXPECT_EQ(view->GetFallSpeed(), CBrickGameView::kDefaultFallSpeed) << attributes;
        TBrickRig::Solve(*view);
        rig.RunBurst(*view);
        for (int i = 0; i < 100 && !view->IsDone(); ++i)
            view->Update(0.05f);
        EXPECT_TRUE(view->IsDone()) << attributes;
    }
}
