#include <gtest/gtest.h>

#include <cmath>

#include "engine/util/TRandom.h"
#include "engine/util/Time.h"
#include "minigames/CMiniMicroscopeView.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/views/PuzzleTestSupport.h"

namespace {

// The slide "slide" (200 x 200 about (200, 200)), bacteria of the kinds k1
// (20 x 20) and k2 (30 x 10), collectors c1 (two slots) and c2 (one slot).
// The clock stands at 7 s, so every build seeds the generator with 7. The
// slide draws its first bulge before that seed: the rig seeds it too, so a
// test does not depend on the draws of the tests before it.
struct TMicroscopeRig : TPuzzleRig {
    TMicroscopeRig()
    {
        SetTimeSourceForTest([] { return 7000; });
        EngineSrand(7);
        quest->AddAsset("room", WritePictureFolder("microscope", {{"back", 0, 0, 64, 48},
                                                                    {"slide", 100, 100, 200, 200},
                                                                    {"k1", 190, 190, 20, 20},
                                                                    {"k2", 185, 195, 30, 10},
                                                                    {"c1", 600, 100, 2, 2},
                                                                    {"c1_1", 600, 100, 40, 40},
                                                                    {"c1_2", 650, 100, 40, 40},
                                                                    {"c2", 600, 200, 2, 2},
                                                                    {"c2_1", 600, 200, 40, 40}}));
    }
    ~TMicroscopeRig() { SetTimeSourceForTest({}); }

    static std::string Spawner(const std::string& extra, int count = 1)
    {
        return R"(<BACTERY id="k1" id2="k2" r="100" x="200" y="200" timer_max="3" timer_min="1" max_size="1.2")"
               R"( min_size="0.5" angle_speed="2" size_speed="1" speed="10" count=")" +
               std::to_string(count) + "\" " + extra + "/>";
    }
    static constexpr const char* kCollectors =
        R"(<COLLECTOR id="c1" count="2" parent="k1"/><COLLECTOR id="c2" count="1" parent="k2"/>)";

    CMiniMicroscopeView* Make(const std::string& children)
    {
        CMiniGame* game = MakePuzzle(std::string(kPuzzleScript) + children, R"(is_init="true")", "MINIMICROSCOPEVIEW");
        // No class id of its own: the kind tells it apart.
        return game && game->GetKind() == "MINIMICROSCOPEVIEW" ? static_cast<CMiniMicroscopeView*>(game) : nullptr;
    }

    static CMiniMicroscopeBacteriaEntity* SpawnerOf(CMiniMicroscopeView& view)
    {
        return SafeCast<CMiniMicroscopeBacteriaEntity>(view.FindEntity("k1"));
    }

    // A click on the bacterium where it swims.
    static void ClickOn(CMiniMicroscopeView& view, SMicroscopeBacterium& b)
    {
        view.OnMouseDown(static_cast<int>(b.position.x), static_cast<int>(b.position.y));
        view.OnMouseUp(static_cast<int>(b.position.x), static_cast<int>(b.position.y));
    }

    static void Run(CMiniMicroscopeView& view, float seconds)
    {
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f)
            view.Update(0.05f);
    }
};

} // namespace

TEST(CMiniMicroscopeView, ABuildDrawsTheFirstBacteriumInTheFixedOrderFromTheClockSeed)
{
    TMicroscopeRig rig;
    CMiniMicroscopeView* view = rig.Make(R"(<BACK id="slide" speed="4" radius="30"/>)" + TMicroscopeRig::Spawner(""));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsKindOf(CMiniGame::ClassId()));
    CMiniMicroscopeBacteriaEntity* spawner = TMicroscopeRig::SpawnerOf(*view);
    ASSERT_NE(spawner, nullptr);
    EXPECT_TRUE(spawner->IsKindOf(CEntity::ClassId()));
    EXPECT_EQ(spawner->GetValue("pick"), "false");
    EXPECT_EQ(spawner->kinds, (std::vector<std::string>{"k1", "k2"}));
    ASSERT_EQ(spawner->bacteria.size(), 1u);
    // Seed 7 draws 61, 17422, 15215, 7040, 15521, 6516, 30152, 11794, 27727, 20344, 4818.
    const SMicroscopeBacterium& b = *spawner->bacteria[0];
    const struct {
        const char* field;
        float value, expected;
    } cases[] = {
        {"interval", b.interval, 2.063387f},      {"velocity.x", b.velocity.x, -0.356609f},
        {"velocity.y", b.velocity.y, -2.851497f}, {"angle", b.angle, 2.974696f},
        {"scale", b.scale, 0.679543f},            {"angleVelocity", b.angleVelocity, 0.840388f},
        {"scaleVelocity", b.scaleVelocity, -0.140065f}, {"position.x", b.position.x, 148.81590f},
        {"position.y", b.position.y, 208.32258f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.value, c.expected, 1e-4f) << c.field;
    EXPECT_EQ(b.kind, "k1");
    EXPECT_FLOAT_EQ(b.visual->GetFloat("entity.scale"), b.scale);

    // The slide rests half transparent at its layer and loops back in its period.
    auto* slide = SafeCast<CMiniMicroscopeBackEntity>(view->FindEntity("slide"));
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->GetVisual()->GetFloat("entity.trans"), 0.5f);
    EXPECT_EQ(slide->curve.p1.x, 190);
    TMicroscopeRig::Run(*view, 2);
    EXPECT_NE(slide->GetVisual()->GetPos(), TPoint(200, 200));
    TMicroscopeRig::Run(*view, 2);
    EXPECT_EQ(slide->GetVisual()->GetPos(), TPoint(200, 200));
}

TEST(CMiniMicroscopeView, OnlyARecyclingCollectingSpawnerIsCaughtFromAndOnlyWhileItsBacteriaSwim)
{
    const struct {
        const char* attributes;
        bool catches;
    } cases[] = {
        {R"(recycle="true" collect="true" respawn_time="100")", true},
        {R"(collect="true")", false},  // without recycle "collect" is not read
        {R"(recycle="true" respawn_time="100")", false},
    };
    for (const auto& c : cases) {
        TMicroscopeRig rig;
        CMiniMicroscopeView* view = rig.Make(TMicroscopeRig::Spawner(c.attributes) + TMicroscopeRig::kCollectors);
        ASSERT_NE(view, nullptr);
        SMicroscopeBacterium& b = *TMicroscopeRig::SpawnerOf(*view)->bacteria[0];
        view->Update(0.01f);
        TMicroscopeRig::ClickOn(*view, b);
        EXPECT_EQ(b.state == 3, c.catches) << c.attributes;
        EXPECT_EQ(rig.Count("sound pan"), c.catches ? 1 : 0) << c.attributes;
        EXPECT_EQ(view->collectors.at("k1").GetRaw()->caught, c.catches ? 1 : 0) << c.attributes;
    }

    // Fading out or in, a bacterium cannot be caught; a caught one shrinks
    // away, comes back at alpha 0 and swims again a second later.
    TMicroscopeRig rig;
    CMiniMicroscopeView* view =
        rig.Make(TMicroscopeRig::Spawner(R"(recycle="true" collect="true" respawn_time="100")") + TMicroscopeRig::kCollectors);
    ASSERT_NE(view, nullptr);
    SMicroscopeBacterium& b = *TMicroscopeRig::SpawnerOf(*view)->bacteria[0];
    b.StartRecycle();
    view->Update(0.1f);
    TMicroscopeRig::ClickOn(*view, b);
    EXPECT_EQ(b.state, 1);
    TMicroscopeRig::Run(*view, 1.0f);
    EXPECT_EQ(b.state, 2);
    TMicroscopeRig::ClickOn(*view, b);
    EXPECT_EQ(rig.Count("sound pan"), 0);
    TMicroscopeRig::Run(*view, 1.0f);
    EXPECT_EQ(b.state, 0);
    TMicroscopeRig::ClickOn(*view, b);
    EXPECT_EQ(b.state, 3);
    // Gone once its scale or alpha is (at most half a second), then fading in from 0.
    TMicroscopeRig::Run(*view, 0.55f);
    EXPECT_EQ(b.state, 2);
    EXPECT_LT(b.alpha, 0.55f);
    TMicroscopeRig::Run(*view, 1.0f);
    EXPECT_EQ(b.state, 0);
    EXPECT_EQ(b.visual->GetFloat("entity.trans"), 1);
}

TEST(CMiniMicroscopeView, ARecyclingSpawnerFadesOneSwimmingBacteriumOutEveryRespawnTime)
{
    // Each case: the spawner's attributes and how many of its three bacteria
    // are fading out after 0.4 s, 0.6 s and 1.1 s.
    const struct {
        const char* attributes;
        int fading[3];
    } cases[] = {
        {R"(recycle="true" respawn_time="0.5")", {0, 1, 2}},
        {R"(respawn_time="0.5")", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        TMicroscopeRig rig;
        CMiniMicroscopeView* view = rig.Make(TMicroscopeRig::Spawner(c.attributes, 3));
        ASSERT_NE(view, nullptr);
        const auto fading = [&] {
            int n = 0;
            for (const auto& b : TMicroscopeRig::SpawnerOf(*view)->bacteria)
                n += b->state == 1;
            return n;
        };
        const float steps[3] = {0.4f, 0.2f, 0.5f};
        for (int i = 0; i < 3; ++i) {
            TMicroscopeRig::Run(*view, steps[i]);
            EXPECT_EQ(fading(), c.fading[i]) << c.attributes << " " << i;
        }
    }
}

TEST(CMiniMicroscopeView, ABacteriumStaysInItsCircleKeepingItsCourse)
{
    TMicroscopeRig rig;
    CMiniMicroscopeView* view = rig.Make(TMicroscopeRig::Spawner(""));
    ASSERT_NE(view, nullptr);
    SMicroscopeBacterium& b = *TMicroscopeRig::SpawnerOf(*view)->bacteria[0];
    b.SetPos(299, 200);
    b.velocity = TVec2(50, 0);
    b.interval = 100;
    view->Update(0.1f);
    EXPECT_EQ(b.position.x, 299);
    EXPECT_EQ(b.velocity.x, 50);
    b.velocity = TVec2(-50, 0);
    view->Update(0.1f);
    EXPECT_FLOAT_EQ(b.position.x, 294);
    EXPECT_EQ(b.visual->GetPos(), TPoint(294, 200));
}

TEST(CMiniMicroscopeView, EveryCollectorFullASecondAfterItsLastSlotLitFinishesOnce)
{
    TMicroscopeRig rig;
    // A second collector of k2 is left out: it never fills and does not block.
    CMiniMicroscopeView* view = rig.Make(TMicroscopeRig::kCollectors +
                                         std::string(R"(<COLLECTOR id="c2" count="1" parent="k2"/>)"));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->collectors.size(), 2u);
    CMiniMicroscopeCollectorEntity* c1 = view->collectors.at("k1").GetRaw();
    view->Collect("k1");
    view->Collect("k2");
    view->Collect("nothing");
    TMicroscopeRig::Run(*view, 1.0f);
    EXPECT_FALSE(c1->full);
    EXPECT_TRUE(view->collectors.at("k2").GetRaw()->full);
    EXPECT_NEAR(c1->slots.at(1)->visual->GetFloat("entity.trans"), 1.0f, 0.06f);
    view->Collect("k1");
    view->Collect("k1");  // beyond its count: nothing
    EXPECT_EQ(c1->caught, 2);
    TMicroscopeRig::Run(*view, 0.9f);
    EXPECT_EQ(CurrentMiniFinish, nullptr);
    TMicroscopeRig::Run(*view, 0.15f);
    EXPECT_TRUE(c1->full);
    ASSERT_NE(CurrentMiniFinish, nullptr);
    rig.RunBurst(*view);
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);

    // Built again from its save: solved, every collector empty.
    TXmlNode saved(view->GetKind());
    view->Save(saved);
    saved.Flush();
    saved.RestartChildren();
    CView* again = rig.quest->CreateView(saved);
    ASSERT_NE(again, nullptr);
    auto* rebuilt = static_cast<CMiniMicroscopeView*>(again);
    EXPECT_TRUE(rebuilt->IsDone());
    EXPECT_EQ(rebuilt->collectors.at("k1").GetRaw()->caught, 0);
}

TEST(CMiniMicroscopeView, BadDataIsSaidAndNeitherDividesByZeroNorLoops)
{
    const struct {
        const char* children;
        const char* said;
    } cases[] = {
        {R"(<BACK id="slide" speed="0" radius="30"/>)", "no positive loop time"},
        {R"(<BACTERY id="" r="50" count="3"/>)", "no kind of bacterium"},
        {R"(<BACTERY id="k1" r="50" count="-2"/>)", "k1 count -2 lies outside 0 .. 500"},
        {R"(<BACTERY id="k1" r="50" count="1e9"/>)", "count 1e9 lies outside 0 .. 500"},
        {R"(<COLLECTOR id="c1" count="0" parent="k1"/>)", "count \"0\": no slots"},
        {R"(<COLLECTOR id="c1" count="1" parent="k1"/><COLLECTOR id="c2" count="1" parent="k1"/>)",
         "takes k1 like an earlier one"},
        {"", "no collectors"},
    };
    for (const auto& c : cases) {
        TMicroscopeRig rig;
        testing::internal::CaptureStderr();
        CMiniMicroscopeView* view = rig.Make(c.children);
        ASSERT_NE(view, nullptr) << c.children;
        TMicroscopeRig::Run(*view, 0.5f);
        for (int i = 0; i < 3; ++i)
            view->OnMouseDown(200 + i * 10, 200);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << c.children << "\n" << said;
        if (auto* slide = SafeCast<CMiniMicroscopeBackEntity>(view->FindEntity("slide"))) {
            EXPECT_EQ(slide->GetVisual()->GetPos(), TPoint(200, 200));
        }
    }

    // A collector of count 0 blocks: its kind caught, the puzzle still does not finish.
    TMicroscopeRig rig;
    testing::internal::CaptureStderr();
    CMiniMicroscopeView* view = rig.Make(R"(<COLLECTOR id="c1" count="0" parent="k1"/><COLLECTOR id="c2" count="1" parent="k2"/>)");
    testing::internal::GetCapturedStderr();
    ASSERT_NE(view, nullptr);
    view->Collect("k1");
    view->Collect("k2");
    TMicroscopeRig::Run(*view, 1.5f);
    EXPECT_EQ(CurrentMiniFinish, nullptr);
    EXPECT_FALSE(view->IsDone());
}

// A spawner far outside any view with a bacterium scaled beyond any size:
// caught and born again there, its place stays within the int range.
TEST(CMiniMicroscopeView, ASpawnerFarAwayHoldsItsPlaceAndSize)
{
    TMicroscopeRig rig;
    testing::internal::CaptureStderr();
    CMiniMicroscopeView* view =
        rig.Make(R"(<BACTERY id="k1" count="1" r="0" x="200" y="2147483648" min_size="1e30" max_size="1e30")"
                 R"( recycle="true" collect="true" respawn_time="100"/>)" +
                 std::string(TMicroscopeRig::kCollectors));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(said.find("k1 y 2147483648"), std::string::npos) << said;
    EXPECT_NE(said.find("k1 min_size 1e30"), std::string::npos) << said;
    SMicroscopeBacterium& b = *TMicroscopeRig::SpawnerOf(*view)->bacteria[0];
    view->Update(0.05f);
    view->OnMouseDown(200, 200);
    view->OnMouseUp(200, 200);
    TMicroscopeRig::Run(*view, 2);
    EXPECT_LE(b.position.y, 1e6f);
}

// Without "respawn_time" a recycling spawner starts a recycle once a second,
// and says so; not every frame.
TEST(CMiniMicroscopeView, ASpawnerWithoutRespawnTimeRecyclesOnceASecond)
{
    TMicroscopeRig rig;
    testing::internal::CaptureStderr();
    CMiniMicroscopeView* view = rig.Make(TMicroscopeRig::Spawner(R"(recycle="true")"));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(said.find("no respawn_time"), std::string::npos) << said;
    SMicroscopeBacterium& b = *TMicroscopeRig::SpawnerOf(*view)->bacteria[0];
    TMicroscopeRig::Run(*view, 0.9f);
    EXPECT_EQ(b.state, 0);
    TMicroscopeRig::Run(*view, 0.2f);
    EXPECT_EQ(b.state, 1);
}

// The catch that fills the last collector wins before its slot has lit: a
// save at any frame of the lighting or the burst builds the puzzle done
// once, and no press on the slide meanwhile catches a bacterium.
TEST(CMiniMicroscopeView, AWinByTheCatchThatFillsTheLastCollectorIsKeptAndTakesNoMoreMoves)
{
    TMicroscopeRig rig;
    TClosingRuns runs(
        rig, "room",
        [&rig]() -> CMiniGame* {
            return rig.Make(TMicroscopeRig::Spawner(R"(recycle="true" collect="true" respawn_time="100")") +
                            R"(<COLLECTOR id="c1" count="1" parent="k1"/>)");
        },
        [](CMiniGame& game) {
            auto& view = static_cast<CMiniMicroscopeView&>(game);
            SMicroscopeBacterium& b = *TMicroscopeRig::SpawnerOf(view)->bacteria[0];
            ASSERT_EQ(b.kind, "k1");
            view.Update(0.01f);
            TMicroscopeRig::ClickOn(view, b);
            ASSERT_EQ(b.state, 3);
        });
    ExpectAWinKeptFromItsWinningMove(runs);
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}
