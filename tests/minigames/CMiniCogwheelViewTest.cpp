#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "animation/CHighlight.h"
#include "minigames/CMiniCogwheelView.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/views/PuzzleTestSupport.h"

namespace {

// A 20-unit square layer centred on (x, y).
TTestPicture At(const std::string& name, int x, int y) { return {name, x - 10, y - 10, 20, 20}; }

// Pins: "p0" (start) at (100, 100), "p1" and "p2" (type x) at (200, 100) and
// (200, 200), "pq" (type y) at (300, 300). Wheels (radius 50 unless said):
// "s_start" on p0, speed 2; the goal "w_goal" (type end); the loose "w_a"
// and "w_b" (type x, the second of radius 40) on the board.
// The pins' layers lie above the wheels', or (pinsBelow) under them.
struct TCogRig : TPuzzleRig {
    explicit TCogRig(bool pinsBelow = false)
    {
        const std::vector<TTestPicture> wheels = {At("s_start", 100, 100), At("w_goal", 500, 500), At("w_a", 50, 400),
                                                  At("w_b", 150, 400)};
        const std::vector<TTestPicture> pins = {At("p0", 100, 100), At("p1", 200, 100), At("p2", 200, 200),
                                                At("pq", 300, 300)};
        std::vector<TTestPicture> layers = {{"back", 0, 0, 64, 48}};
        for (const auto* group : pinsBelow ? std::vector{&pins, &wheels} : std::vector{&wheels, &pins})
            layers.insert(layers.end(), group->begin(), group->end());
        quest->AddAsset("room", WritePictureFolder("cogs", layers));
    }

    CMiniCogwheelView* Make(const std::string& goal = R"(rot="")", const std::string& attributes = "",
                            const std::string& speed = "2")
    {
        return SafeCast<CMiniCogwheelView>(MakePuzzle(
            std::string(kPuzzleScript) + R"(<WHEEL id="s_start" star_type="start" r="50" speed=")" + speed +
                R"(" rot="p0"/><WHEEL id="w_goal" star_type="end" r="50" )" + goal +
                R"(/><WHEEL id="w_a" star_type="x" r="50"/><WHEEL id="w_b" star_type="x" r="40"/>
                <ROTATOR id="p0" star_type="start"/><ROTATOR id="p1" star_type="x"/>
                <ROTATOR id="p2" star_type="x"/><ROTATOR id="pq" star_type="y"/>)",
            attributes, "MINICOGWHEEL"));
    }

    // A player's press: the mouse moves there in a new frame (a view takes one press a frame), then presses.
    static void Press(CMiniCogwheelView& view, int x, int y)
    {
        view.Update(0.01f);
        view.OnMouseMove(x, y);
        view.OnMouseDown(x, y);
    }

    static void Place(CCogwheelWheelEntity& wheel, float x, float y, bool plugged = true)
    {
        wheel.GetVisual()->SetVector("entity.pos", x, y);
        wheel.plugged = plugged;
    }
};

// The drive the rule gives, step by step from the driving wheel (the first
// of the list): each next wheel the first in id order that meshes with the
// last one driven, at the speed of that one turned round.
std::map<const CCogwheelWheelEntity*, float> DriveByTheRule(std::vector<CCogwheelWheelEntity*> wheels)
{
    const CCogwheelWheelEntity* current = wheels.front();
    std::map<const CCogwheelWheelEntity*, float> speed = {{current, current->speed}};
    std::sort(wheels.begin(), wheels.end(), [](auto* x, auto* y) { return x->GetId() < y->GetId(); });
    for (bool more = true; more;) {
        more = false;
        for (const CCogwheelWheelEntity* wheel : wheels)
            if (!speed.count(wheel) && CMiniCogwheelView::Meshes(*current, *wheel)) {
                speed[wheel] = -speed[current];
                current = wheel;
                more = true;
                break;
            }
    }
    return speed;
}

} // namespace

TEST(CMiniCogwheelView, WheelsMeshWhenTheirRimsOverlapByUpToTenUnits)
{
    TCogRig rig;
    CMiniCogwheelView* view = rig.Make();
    ASSERT_NE(view, nullptr);
    for (const void* id : {CMiniCogwheelView::ClassId(), CMiniGame::ClassId(), CView::ClassId(), IView::ClassId()})
        EXPECT_TRUE(view->IsKindOf(id));
    EXPECT_EQ(view->GetKind(), "MINICOGWHEEL");
    CCogwheelWheelEntity& a = *view->FindWheel("w_a");  // radius 50
    CCogwheelWheelEntity& b = *view->FindWheel("w_b");  // radius 40: the rims touch at 90
    const struct {
        float distance;
        bool plugged, meshes;
    } cases[] = {{80, true, true},  {79.5f, true, false}, {90, true, false}, {89.5f, true, true},
                 {85, true, true},  {85, false, false},   {200, true, false}};
    for (const auto& c : cases) {
        TCogRig::Place(a, 0, 0);
        TCogRig::Place(b, c.distance * 0.6f, c.distance * 0.8f, c.plugged);
        EXPECT_EQ(CMiniCogwheelView::Meshes(a, b), c.meshes) << c.distance << (c.plugged ? "" : " unplugged");
        EXPECT_EQ(CMiniCogwheelView::Meshes(b, a), c.meshes) << c.distance;
    }
}

TEST(CMiniCogwheelView, TheDriveFollowsOneChainTakingTheSmallestIdFirst)
{
    TCogRig rig;
    CMiniCogwheelView* view = rig.Make();
    view->Init();
    CCogwheelWheelEntity& start = *view->FindWheel("s_start");
    CCogwheelWheelEntity& a = *view->FindWheel("w_a");
    CCogwheelWheelEntity& b = *view->FindWheel("w_b");
    CCogwheelWheelEntity& goal = *view->FindWheel("w_goal");
    EXPECT_EQ(start.GetPos(), TVec2(100, 100));
    EXPECT_EQ(start.Pin(), view->FindPin("p0"));
    // w_a and w_b both mesh with the start wheel: w_a is driven; w_b only
    // through a wheel driven after it, the goal on the far side of w_a.
    TCogRig::Place(a, 100, 195);
    TCogRig::Place(b, 185, 100);
    TCogRig::Place(goal, 100, 290);
    view->RecomputeDrive();
    EXPECT_EQ(a.speed, -2);
    EXPECT_TRUE(a.driven);
    EXPECT_EQ(goal.speed, 2);
    EXPECT_EQ(b.speed, 0);
    EXPECT_FALSE(b.driven);
    // A chain that runs through b instead once a is gone.
    TCogRig::Place(a, 600, 600);
    TCogRig::Place(goal, 190, 185);
    view->RecomputeDrive();
    EXPECT_EQ(b.speed, -2);
    EXPECT_EQ(goal.speed, 2);
}

// A path of wheels of many sizes set rim on rim from the driving wheel, and
// beside it wheels that mesh, overlap too far or are lifted off the board,
// one far out and, once, one vast: the drive takes the wheels the rule takes,
// worked out here step by step (each next wheel the first in id order that
// meshes with the last one driven).
TEST(CMiniCogwheelView, ALongChainIsDrivenAsTheRuleDrivesIt)
{
    constexpr int kPath = 50, kBeside = 30;
    for (int vast : {0, 5000}) {
        TPuzzleRig rig;
        std::vector<TTestPicture> layers = {{"back", 0, 0, 64, 48}, {"s_start", 0, 0, 4, 4}};
        std::string children =
            std::string(kPuzzleScript) + R"(<WHEEL id="s_start" star_type="start" r="50" speed="2"/>)";
        const auto id = [](int i) { return (i < kPath ? "m" : "x") + std::to_string(100 + i); };
        for (int i = 0; i < kPath + kBeside; ++i) {
            layers.push_back({id(i), (i % 16) * 4, 8 + (i / 16) * 4, 4, 4});
            children += "<WHEEL id=\"" + id(i) + "\" star_type=\"x\" r=\"30\"/>";
        }
        rig.quest->AddAsset("room", rig.WritePictureFolder("chain", layers));
        auto* view = SafeCast<CMiniCogwheelView>(rig.MakePuzzle(children, "", "MINICOGWHEEL"));
        ASSERT_NE(view, nullptr);
        unsigned seed = 7;
        const auto draw = [&seed](unsigned range) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % range;
        };
        std::vector<CCogwheelWheelEntity*> placed = {view->FindWheel("s_start")};
        TCogRig::Place(*placed[0], 0, 0);
        // Rims overlapping by 2 to 9 along the path; beside it by 2 to 13 (past 10 they do not mesh).
        const auto setDown = [&](CCogwheelWheelEntity& wheel, const CCogwheelWheelEntity& beside, int radius,
                                 int overlap, bool plugged, unsigned turn) {
            wheel.radius = radius;
            const float d = static_cast<float>(beside.radius + radius - overlap);
            const float a = static_cast<float>(draw(turn)) / 100;
            const TVec2 at = beside.GetPos() + TVec2(d * std::cos(a), d * std::sin(a));
            TCogRig::Place(wheel, at.x, at.y, plugged);
            placed.push_back(&wheel);
        };
        // The path heads one way (within a radian), set down in another order than its ids'.
        for (int i = 0; i < kPath; ++i)
            setDown(*view->FindWheel(id((i * 37) % kPath)), *placed.back(), 20 + static_cast<int>(draw(60)),
                    2 + static_cast<int>(draw(8)), true, 100);
        for (int i = kPath; i < kPath + kBeside; ++i) {
            const int radius = i == kPath && vast ? vast : 20 + static_cast<int>(draw(60));
            setDown(*view->FindWheel(id(i)), *placed[draw(kPath + 1)], radius, 2 + static_cast<int>(draw(12)),
                    draw(6) != 0, 628);
        }
        TCogRig::Place(*placed.back(), 1e9f, 1e9f);
        view->RecomputeDrive();

        std::map<const CCogwheelWheelEntity*, float> speed = DriveByTheRule(placed);
        EXPECT_GT(speed.size(), 40u) << vast;
        for (const CCogwheelWheelEntity* wheel : placed) {
            if (wheel == placed[0])
                continue;
            EXPECT_EQ(wheel->driven, speed.count(wheel) != 0) << wheel->GetId() << " " << vast;
            EXPECT_EQ(wheel->speed, speed.count(wheel) ? speed[wheel] : 0.0f) << wheel->GetId() << " " << vast;
        }
    }
}

TEST(CMiniCogwheelView, TheGoalTurningTwoRadiansEitherWayFinishesAndKeepsTheChain)
{
    for (const char* speed : {"1.5", "-1.5"}) {
        TCogRig rig;
        CMiniCogwheelView* view = rig.Make(R"(rot="p1")", "", speed);
        view->Init();
        // p1 stands 100 from p0: two radius-50 wheels touch without meshing.
        EXPECT_EQ(view->FindWheel("w_goal")->speed, 0);
        TCogRig::Place(*view->FindWheel("w_goal"), 195, 100);
        view->RecomputeDrive();
        for (int i = 0; i < 13; ++i)
            view->Update(0.1f);
        EXPECT_EQ(CurrentMiniFinish, nullptr) << speed << ": 1.95 radians";
        view->Update(0.1f);
        EXPECT_NE(CurrentMiniFinish, nullptr) << speed;
        EXPECT_EQ(view->FindWheel("w_goal")->GetValue("rot"), "p1");
        rig.RunBurst(*view);
        EXPECT_TRUE(view->IsDone());
        EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    }
}

TEST(CMiniCogwheelView, ADropOnAPinThatRefusesPutsTheWheelBack)
{
    TCogRig rig;
    CMiniCogwheelView* view = rig.Make();
    CCogwheelWheelEntity& a = *view->FindWheel("w_a");
    // Before Init a click is taken and does nothing.
    EXPECT_TRUE(view->FindWheel("w_a")->OnClick(50, 400));
    EXPECT_EQ(view->GetCarried(), nullptr);
    view->Init();
    TCogRig::Press(*view, 50, 400);
    ASSERT_EQ(view->GetCarried(), &a);
    EXPECT_TRUE(view->FindPin("p1")->GetHighlight()->pulse);
    EXPECT_FALSE(view->FindPin("pq")->GetHighlight()->pulse);
    // Carried, it follows the mouse; a press away from any pin keeps it carried.
    TCogRig::Press(*view, 400, 50);
    EXPECT_EQ(a.GetPos(), TVec2(400, 50));
    EXPECT_EQ(view->GetCarried(), &a);
    // Dropped on p1, it sits there; a second wheel for p1 is refused.
    TCogRig::Press(*view, 200, 100);
    EXPECT_EQ(view->GetCarried(), nullptr);
    EXPECT_EQ(a.Pin(), view->FindPin("p1"));
    EXPECT_TRUE(view->FindPin("p1")->occupied);
    EXPECT_EQ(a.GetPos(), TVec2(200, 100));
    EXPECT_FALSE(view->FindPin("p1")->GetHighlight()->pulse);
    CCogwheelWheelEntity& b = *view->FindWheel("w_b");
    TCogRig::Press(*view, 150, 400);
    ASSERT_EQ(view->GetCarried(), &b);
    TCogRig::Press(*view, 200, 100);
    EXPECT_EQ(view->GetCarried(), nullptr);
    EXPECT_EQ(b.Pin(), nullptr);
    EXPECT_TRUE(b.plugged) << "a wheel without a pin stays where it was dropped";
    EXPECT_EQ(b.GetPos(), TVec2(200, 100));
    // a, handed up by its pin and dropped on a pin of another type, goes back to p1.
    TCogRig::Press(*view, 50, 400);  // nothing there now
    EXPECT_EQ(view->GetCarried(), nullptr);
    view->FindPin("p1")->OnClick(200, 100);
    ASSERT_EQ(view->GetCarried(), &a);
    EXPECT_FALSE(a.plugged);
    TCogRig::Press(*view, 300, 300);
    EXPECT_EQ(view->GetCarried(), nullptr);
    EXPECT_EQ(a.Pin(), view->FindPin("p1"));
    EXPECT_EQ(a.GetPos(), TVec2(200, 100));
    EXPECT_FALSE(view->FindPin("pq")->occupied);
}

namespace {
// Where the entity stands in the view's drawing order.
size_t DrawIndex(CMiniCogwheelView& view, const std::string& id)
{
    const auto& entities = view.GetEntities();
    for (size_t i = 0; i < entities.size(); ++i)
        if (entities[i]->GetId() == id)
            return i;
    ADD_FAILURE() << id << " is not drawn";
    return 0;
}
} // namespace

TEST(CMiniCogwheelView, ACarriedWheelIsDrawnAboveTheOtherWheelsAndBelowThePins)
{
    TCogRig rig;
    CMiniCogwheelView* view = rig.Make();
    view->Init();
    ASSERT_LT(DrawIndex(*view, "w_a"), DrawIndex(*view, "w_b"));
    TCogRig::Press(*view, 50, 400);
    ASSERT_EQ(view->GetCarried(), view->FindWheel("w_a"));
    EXPECT_GT(DrawIndex(*view, "w_a"), DrawIndex(*view, "w_b"));
    for (const char* pin : {"p0", "p1", "p2", "pq"})
        EXPECT_LT(DrawIndex(*view, "w_a"), DrawIndex(*view, pin)) << pin;
    // Dropped, on a pin or back where it was refused, it is drawn at its own place again.
    TCogRig::Press(*view, 200, 100);
    EXPECT_LT(DrawIndex(*view, "w_a"), DrawIndex(*view, "w_b"));
    view->FindPin("p1")->OnClick(200, 100);
    EXPECT_GT(DrawIndex(*view, "w_a"), DrawIndex(*view, "w_b"));
    TCogRig::Press(*view, 300, 300);
    EXPECT_EQ(view->FindWheel("w_a")->Pin(), view->FindPin("p1"));
    EXPECT_LT(DrawIndex(*view, "w_a"), DrawIndex(*view, "w_b"));
}

TEST(CMiniCogwheelView, ACarriedWheelCanAlwaysBeSetDownOrGivenBack)
{
    // A carried wheel is drawn above the other wheels, so also above pins
    // that lie under them: the press still reaches the pin under it.
    for (bool pinsBelow : {false, true}) {
        TCogRig rig(pinsBelow);
        CMiniCogwheelView* view = rig.Make();
        view->Init();
        CCogwheelWheelEntity& a = *view->FindWheel("w_a");
        CCogwheelWheelEntity& b = *view->FindWheel("w_b");
        TCogRig::Press(*view, 50, 400);
        ASSERT_EQ(view->GetCarried(), &a) << pinsBelow;
        TCogRig::Press(*view, 200, 100);
        EXPECT_EQ(view->GetCarried(), nullptr) << pinsBelow;
        EXPECT_EQ(a.Pin(), view->FindPin("p1")) << pinsBelow;
        TCogRig::Press(*view, 150, 400);
        ASSERT_EQ(view->GetCarried(), &b) << pinsBelow;
        TCogRig::Press(*view, 200, 200);
        EXPECT_EQ(b.Pin(), view->FindPin("p2")) << pinsBelow;
        // Taken again and refused by a pin of another type: back on its pin.
        TCogRig::Press(*view, 200, 200);
        ASSERT_EQ(view->GetCarried(), &b) << pinsBelow;
        TCogRig::Press(*view, 300, 300);
        EXPECT_EQ(view->GetCarried(), nullptr) << pinsBelow;
        EXPECT_EQ(b.GetPos(), TVec2(200, 200)) << pinsBelow;
    }
}

TEST(CMiniCogwheelView, TheDrivingAndTheGoalWheelStayAndASolvedPuzzleOpensSolved)
{
    {
        TCogRig rig;
        CMiniCogwheelView* view = rig.Make(R"(rot="p2")");
        view->Init();
        TCogRig::Press(*view, 100, 100);  // the pin p0 over the start wheel's hub
        EXPECT_EQ(view->GetCarried(), nullptr);
        view->FindWheel("s_start")->OnClick(100, 100);
        EXPECT_EQ(view->GetCarried(), nullptr);
    }
    TCogRig solvedRig;
    TProfileStore* store = ProfileStore();
    store->SetString(CMiniGame::FinishKey("room"), "true", store->GetCurrentUser());
    CMiniCogwheelView* solved = solvedRig.Make(R"(rot="p2")", R"(is_init="true" is_done="true")");
    EXPECT_EQ(solved->FindWheel("w_goal")->GetPos(), TVec2(200, 200));
    EXPECT_TRUE(solved->FindWheel("s_start")->driven);
    TCogRig::Press(*solved, 50, 400);
    EXPECT_EQ(solved->GetCarried(), nullptr);
}

TEST(CMiniCogwheelView, AWheelInTheHandWhenThePuzzleIsDoneGoesBackWhereItWasTaken)
{
    // A solved puzzle takes no clicks: a wheel left in the hand, the puzzle
    // skipped or its chain finished meanwhile, would hang on the pointer.
    struct {
        bool skipped;
        bool fromPin;   // taken off the pin p2, else off the board
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        TCogRig rig;
        CMiniCogwheelView* view = rig.Make(R"(rot="p1")");
        view->Init();
        CCogwheelWheelEntity& a = *view->FindWheel("w_a");
        CCogwheelRotatorEntity* p2 = view->FindPin("p2");
        const TVec2 taken = c.fromPin ? TVec2(200, 200) : TVec2(50, 400);
        const int level = a.GetLevel(), subLevel = a.GetSubLevel();
        if (c.fromPin) {
            TCogRig::Press(*view, 50, 400);
            TCogRig::Press(*view, 200, 200);
        }
        TCogRig::Press(*view, static_cast<int>(taken.x), static_cast<int>(taken.y));
        ASSERT_EQ(view->GetCarried(), &a) << c.skipped;
        view->OnMouseMove(400, 50);
        if (c.skipped) {
            ASSERT_TRUE(view->OnSkip());
            view->Finish();
        } else {
            TCogRig::Place(*view->FindWheel("w_goal"), 195, 100);
            view->RecomputeDrive();
            for (int i = 0; i < 15 && !CurrentMiniFinish; ++i)
                view->Update(0.1f);
        }
        rig.RunBurst(*view);
        ASSERT_TRUE(view->IsDone()) << c.skipped;
        EXPECT_EQ(view->GetCarried(), nullptr) << c.skipped;
        EXPECT_EQ(a.GetPos(), taken) << c.skipped;
        EXPECT_EQ(a.Pin(), c.fromPin ? p2 : nullptr) << c.skipped;
        EXPECT_EQ(p2->occupied, c.fromPin) << c.skipped;
        EXPECT_FALSE(p2->GetHighlight()->pulse) << c.skipped;
        // Drawn at its own place again, no longer above the other wheels.
        EXPECT_EQ(a.GetLevel(), level) << c.skipped;
        EXPECT_EQ(a.GetSubLevel(), subLevel) << c.skipped;
        view->OnMouseMove(400, 50);
        EXPECT_EQ(a.GetPos(), taken) << c.skipped;
    }
}

// The drop that closes the chain to the goal wins before the goal has turned
// its two radians: a save at any frame of that turn or the burst builds the
// wheels on the pins they won on and the puzzle done once, and no press on
// a wheel or a pin meanwhile lifts one.
TEST(CMiniCogwheelView, AWinByTheDropThatDrivesTheGoalIsKeptAndTakesNoMoreMoves)
{
    TCogRig rig;
    // A wheel of radius 55 on p1 meshes with the driving wheel and with the goal on p2.
    TClosingRuns runs(
        rig, "room",
        [&rig]() -> CMiniGame* {
            return rig.MakePuzzle(std::string(kPuzzleScript) +
                                      R"(<WHEEL id="s_start" star_type="start" r="50" speed="2" rot="p0"/>)"
                                      R"(<WHEEL id="w_goal" star_type="end" r="50" rot="p2"/>)"
                                      R"(<WHEEL id="w_a" star_type="x" r="55"/><WHEEL id="w_b" star_type="x" r="40"/>)"
                                      R"(<ROTATOR id="p0" star_type="start"/><ROTATOR id="p1" star_type="x"/>)"
                                      R"(<ROTATOR id="p2" star_type="end"/><ROTATOR id="pq" star_type="y"/>)",
                                  "", "MINICOGWHEEL");
        },
        [](CMiniGame& game) {
            auto& view = static_cast<CMiniCogwheelView&>(game);
            view.Init();
            TCogRig::Press(view, 50, 400);
            ASSERT_EQ(view.GetCarried(), view.FindWheel("w_a"));
            TCogRig::Press(view, 200, 100);
            ASSERT_EQ(view.FindWheel("w_a")->Pin(), view.FindPin("p1"));
        });
    ExpectAWinKeptFromItsWinningMove(runs);
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}
