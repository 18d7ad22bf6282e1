#include <gtest/gtest.h>

#include <cmath>

#include "minigames/CMiniFlowerclockView.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/views/PuzzleTestSupport.h"

namespace {

constexpr float kDegree = kPi / 180;

// Ring place k of the fixture: a 30 x 30 flower centred on (200 + 100 sin, 200 - 100 cos).
TPoint RingPoint(int k)
{
    return TPoint(static_cast<int>(std::lround(200 + 100 * std::sin(k * kPi / 6))),
                  static_cast<int>(std::lround(200 - 100 * std::cos(k * kPi / 6))));
}

const TPoint kMiddle(200, 200);

std::string FlowerId(int k) { return "cvet_" + std::string(k < 10 ? "0" : "") + std::to_string(k); }

struct TFlowerRig : TPuzzleRig {
    TFlowerRig()
    {
        for (const char* file : {"effects/flowerclock_effect.xml", "effects/spark.png", "sound/rock_slide.ogg",
                                 "sound/flower_correct.ogg"})
            CopyAsset(file);
        std::vector<TTestPicture> pictures{{"back", 0, 0, 64, 48}, {"stvorka_1", 170, 185, 30, 30},
                                           {"stvorka_2", 200, 185, 30, 30}, {"dragonfly", 185, 185, 30, 30}};
        for (int k = 0; k < 12; ++k)
            pictures.push_back({FlowerId(k), RingPoint(k).x - 15, RingPoint(k).y - 15, 30, 30});
        quest->AddAsset("room", WritePictureFolder("clockroom", pictures));
    }

    // The twelve flowers on their own places, the shutters and the dragonfly
    // (which, as in the game, makes a remark when clicked once the clock is
    // solved), and the extra children.
    CMiniFlowerclockView* Make(const std::string& attributes, const std::string& extra = "")
    {
        std::string children = std::string(kPuzzleScript) +
                               R"(<ENTITY id="dragonfly" pick="false"><SCRIPT><![CDATA[function Pick()
  QuestTalk('flowerclock_dragonfly', '')
  return 'false'
end]]></SCRIPT></ENTITY>)" +
                               R"(<STVORKA id="stvorka_1"/><STVORKA id="stvorka_2"/>)" + extra;
        for (int k = 0; k < 12; ++k)
            children += "<CVET id=\"" + FlowerId(k) + "\" cur_pos=\"" + std::to_string(k) + "\"/>";
        return SafeCast<CMiniFlowerclockView>(MakePuzzle(
            children, R"(m_center_x="200" m_center_y="200" )" + attributes, "MINIFLOWERCLOCKVIEW"));
    }

    static void Click(CMiniFlowerclockView& view, const TPoint& at, float settle = 0.35f)
    {
        view.OnMouseDown(at.x, at.y);
        for (float t = 0; t < settle - 1e-4f; t += 0.05f)
            view.Update(0.05f);
    }

    static CMiniFlowerclockCvetEntity& Flower(CMiniFlowerclockView& view, int k)
    {
        return *view.GetFlowers().at(FlowerId(k));
    }

    static int Degrees(CMiniFlowerclockCvetEntity& flower)
    {
        return static_cast<int>(std::lround(flower.GetAngle() / kDegree));
    }
};

} // namespace

TEST(CMiniFlowerclock, RingNeighboursAndStepsAcrossTheTwelveToOneSeam)
{
    const struct {
        int a, b;
        bool neighbours;
    } pairs[] = {{0, 1, true}, {1, 0, true}, {11, 0, true}, {0, 11, true}, {10, 11, true},
                 {5, 7, false}, {0, 10, false}, {3, 3, false}, {11, 1, false}};
    for (const auto& p : pairs)
        EXPECT_EQ(AreRingNeighbours(p.a, p.b), p.neighbours) << p.a << " " << p.b;

    const struct {
        int d, step;
    } steps[] = {{0, 0}, {1, 1}, {-1, -1}, {10, 10}, {-10, -10}, {11, -1}, {-11, 1}};
    for (const auto& s : steps)
        EXPECT_EQ(NormaliseRingStep(s.d), s.step) << s.d;
}

TEST(CMiniFlowerclock, AtHomeOnlyNearItsPlaceAndTurnedWithinZeroToFiveWholeDegrees)
{
    TFlowerRig rig;
    CMiniFlowerclockView* view = rig.Make(R"(randomize="0")");
    ASSERT_NE(view, nullptr);
    CMiniFlowerclockCvetEntity& flower = TFlowerRig::Flower(*view, 4);
    const TVec2 home = flower.GetHome();
    const struct {
        float dx, dy, degrees;
        bool home;
    } cases[] = {
        {0, 0, 0, true},     {4.9f, -4.9f, 0, true}, {5, 0, 0, false},  {0, -5, 0, false},
        // Whole degrees are rounded: 4.4 is 4, 4.6 is 5; -2 is -1, that is 359.
        {0, 0, 4.4f, true},  {0, 0, 4.6f, false},    {0, 0, 360, true}, {0, 0, -2, false},
        {0, 0, 359, false},  {0, 0, -360, true},     {0, 0, 30, false},
    };
    for (const auto& c : cases) {
        flower.Place(TVec2(home.x + c.dx, home.y + c.dy), c.degrees * kDegree);
        EXPECT_EQ(flower.IsAtHome(), c.home) << c.dx << " " << c.dy << " " << c.degrees;
    }
}

TEST(CMiniFlowerclock, WithoutRandomizeItFinishesAsBuiltAndTheShuttersOpenBeforeTheDragonfly)
{
    TFlowerRig rig;
    CMiniFlowerclockView* view = rig.Make("");
    EXPECT_TRUE(view->IsInit());
    EXPECT_EQ(view->GetValue("is_init"), "true");
    EXPECT_EQ(view->GetRandomize(), 0);
    ASSERT_NE(CurrentMiniFinish, nullptr);
    EXPECT_EQ(CurrentMiniFinish->GetGame(), view);
    const TVec2 shutterFrom = view->GetShutters().at("stvorka_1")->GetVisual()->GetVector("entity.pos");

    rig.RunBurst(*view);
    EXPECT_TRUE(view->IsOpening());
    EXPECT_FALSE(view->IsDone());
    for (int i = 0; i < 45; ++i)
        view->Update(0.05f);
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(view->FindEntity("dragonfly")->GetValue("pick"), "true");
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    // Three times as far from the middle as it started.
    const TVec2 shutterTo = view->GetShutters().at("stvorka_1")->GetVisual()->GetVector("entity.pos");
    EXPECT_FLOAT_EQ(shutterTo.x - 200, 3 * (shutterFrom.x - 200));

    // Done: clicks take nothing.
    TFlowerRig::Click(*view, RingPoint(0));
    EXPECT_EQ(view->GetLifted(), nullptr);
    EXPECT_EQ(rig.Count("sound rock_slide"), 0);
}

TEST(CMiniFlowerclock, AFinishedClockBuiltFromItsSaveStandsWithItsShuttersOpenAndTakesNoClick)
{
    TFlowerRig rig;
    CMiniFlowerclockView* view = rig.Make(R"(randomize="0")");
    const TVec2 shutterFrom = view->GetShutters().at("stvorka_1")->GetVisual()->GetVector("entity.pos");
    rig.RunBurst(*view);
    for (int i = 0; i < 45; ++i)
        view->Update(0.05f);
    ASSERT_TRUE(view->IsDone());

    auto* again = rig.Rebuild<CMiniFlowerclockView>(*view);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsDone());
    EXPECT_FALSE(again->IsOpening());
    EXPECT_EQ(CurrentMiniFinish, nullptr);
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    // The shutters stand open at once, three times as far from the middle as their layers.
    const TVec2 shutterTo = again->GetShutters().at("stvorka_1")->GetVisual()->GetVector("entity.pos");
    EXPECT_FLOAT_EQ(shutterTo.x - 200, 3 * (shutterFrom.x - 200));
    EXPECT_EQ(again->FindEntity("dragonfly")->GetValue("pick"), "true");
    TFlowerRig::Click(*again, RingPoint(0));
    EXPECT_EQ(again->GetLifted(), nullptr);
    EXPECT_EQ(rig.Count("sound rock_slide"), 0);
}

TEST(CMiniFlowerclock, LiftSlideAndSetDownTurnByThirtyDegreesAPlaceAcrossTheSeam)
{
    TFlowerRig rig;
    CMiniFlowerclockView* view = rig.Make(R"(randomize="0")");
    // Built home it has finished once already: its burst is recorded, so the
    // next Finish completes the game at once.
    view->GetLocalEffects().Clear();
    ASSERT_EQ(CurrentMiniFinish, nullptr);
    CMiniFlowerclockCvetEntity& top = TFlowerRig::Flower(*view, 0);
    CMiniFlowerclockCvetEntity& eleven = TFlowerRig::Flower(*view, 11);

    // Lifted: into the middle, unturned; the hole at place 0.
    view->OnMouseDown(RingPoint(0).x, RingPoint(0).y);
    EXPECT_TRUE(view->IsBusy());
    // While it moves nothing else is taken.
    view->OnMouseDown(RingPoint(11).x, RingPoint(11).y);
    EXPECT_EQ(rig.Count("sound rock_slide"), 1);
    for (int i = 0; i < 7; ++i)
        view->Update(0.05f);
    EXPECT_FALSE(view->IsBusy());
    EXPECT_EQ(view->GetLifted(), &top);
    EXPECT_EQ(top.GetPosition(), TVec2(200, 200));

    // A flower not next to the hole: nothing, no sound.
    TFlowerRig::Click(*view, RingPoint(5));
    EXPECT_EQ(rig.Count("sound rock_slide"), 1);
    EXPECT_EQ(TFlowerRig::Flower(*view, 5).place, 5);

    // Place 11 slides over the seam into place 0: turned by 30 degrees;
    // the lifted flower turns towards the new hole at 11.
    TFlowerRig::Click(*view, RingPoint(11));
    EXPECT_EQ(eleven.place, 0);
    EXPECT_EQ(TFlowerRig::Degrees(eleven), 30);
    EXPECT_EQ(view->GetLiftedPlace(), 11);
    EXPECT_EQ(top.place, 11);
    EXPECT_EQ(TFlowerRig::Degrees(top), -30);
    EXPECT_EQ(eleven.GetPosition(), TVec2(RingPoint(0).x, RingPoint(0).y));

    // Set down in place 11, then back the other way: every flower home again, and the game finishes.
    TFlowerRig::Click(*view, kMiddle);
    EXPECT_TRUE(view->IsFree());
    EXPECT_FALSE(view->IsDone());
    TFlowerRig::Click(*view, RingPoint(11));
    TFlowerRig::Click(*view, RingPoint(0));
    EXPECT_EQ(TFlowerRig::Degrees(eleven), 0);
    EXPECT_EQ(rig.Count("sound flower_correct"), 1);
    TFlowerRig::Click(*view, kMiddle);
    EXPECT_EQ(TFlowerRig::Degrees(top), 0);
    EXPECT_EQ(rig.Count("sound flower_correct"), 2);
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(view->FindEntity("dragonfly")->GetValue("pick"), "true");
}

TEST(CMiniFlowerclock, ShuffleMovesAndTurnsFlowersTogetherAndSkipSetsTheLiftedOneDown)
{
    TFlowerRig rig;
    CMiniFlowerclockView* view = rig.Make(R"(randomize="40")");
    ASSERT_EQ(view->GetFlowers().size(), 12u);
    int out = 0;
    for (const auto& [id, flower] : view->GetFlowers()) {
        // Turned by 30 degrees for every place away from home, round the ring.
        const int home = std::stoi(id.substr(5));
        const int turned = ((TFlowerRig::Degrees(*flower) / 30) % 12 + 12) % 12;
        EXPECT_EQ(turned, ((flower->place - home) % 12 + 12) % 12) << id;
        EXPECT_EQ(flower->GetPosition(), TVec2(RingPoint(flower->place).x, RingPoint(flower->place).y)) << id;
        out += flower->place != home;
    }
    if (out == 0)
        GTEST_SKIP() << "the draws left every flower home";
    EXPECT_EQ(CurrentMiniFinish, nullptr);

    TFlowerRig::Click(*view, RingPoint(3));
    ASSERT_NE(view->GetLifted(), nullptr);
    EXPECT_TRUE(view->OnSkip());
    EXPECT_TRUE(view->IsFree());
    EXPECT_FALSE(view->IsBusy());
    EXPECT_EQ(rig.Count("sound rock_slide"), 1);
}

// The lifted flower deleted by a script on its way to the middle: the clicks
// come back, and a neighbour of the hole still slides into it.
TEST(CMiniFlowerclock, AFlowerDeletedOnItsWayFreesTheClicks)
{
    TFlowerRig rig;
    CMiniFlowerclockView* view = rig.Make(R"(randomize="0")");
    view->GetLocalEffects().Clear();
    view->OnMouseDown(RingPoint(0).x, RingPoint(0).y);
    view->Update(0.05f);
    // What the script's DeleteObj does to an entity of a view.
    view->RemoveEntity(&TFlowerRig::Flower(*view, 0));
    for (int i = 0; i < 10; ++i)
        view->Update(0.05f);
    EXPECT_FALSE(view->IsBusy());
    EXPECT_EQ(view->GetLifted(), nullptr);
    TFlowerRig::Click(*view, RingPoint(11));
    EXPECT_EQ(TFlowerRig::Flower(*view, 11).place, 0);
    EXPECT_FALSE(view->IsDone());
}

TEST(CMiniFlowerclock, BadDataLeavesOutWhatIsBrokenWithOneLine)
{
    const struct {
        const char* attributes;
        const char* extra;
        const char* line;
    } cases[] = {
        {R"(randomize="-3")", "", "randomize -3"},
        {R"(randomize="1e12")", "", "randomize"},
        {R"(randomize="0")", R"(<CVET id="stray" cur_pos="12"/>)", "stray left out"},
        {R"(randomize="0")", R"(<CVET id="nolayer" cur_pos="-1"/>)", "nolayer left out"},
    };
    for (const auto& c : cases) {
        TFlowerRig rig;
        testing::internal::CaptureStderr();
        CMiniFlowerclockView* view = rig.Make(c.attributes, c.extra);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(view, nullptr);
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
        EXPECT_EQ(view->GetFlowers().size(), 12u);
        TFlowerRig::Click(*view, RingPoint(2));
        TFlowerRig::Click(*view, kMiddle);
    }
}

// The click that sets the lifted flower down when every other flower is home
// and upright wins before the flower has moved: a save at any frame of its
// move, the burst or the shutters' opening builds the clock done once, and
// no press on a flower meanwhile lifts one. The clock stands at a second
// whose shuffle exchanges two neighbours: lifted, the other slid back and
// the lifted one set down, both are home and upright again.
TEST(CMiniFlowerclock, AWinBySettingTheLastFlowerDownIsKeptAndTakesNoMoreMoves)
{
    uint32_t second = 0;
    for (;; ++second) {
        EngineSrand(second);
        const int a = RandIndex(12);
        if (AreRingNeighbours(a, RandIndex(12)))
            break;
    }
    const TStillClock still(static_cast<int32_t>(second * 1000));
    TFlowerRig rig;
    TClosingRuns runs(
        rig, "room", [&rig]() -> CMiniGame* { return rig.Make(R"(randomize="1")"); },
        [](CMiniGame& game) {
            auto& view = static_cast<CMiniFlowerclockView&>(game);
            std::vector<int> out;
            for (const auto& [id, flower] : view.GetFlowers())
                if (flower->place != std::stoi(id.substr(5)))
                    out.push_back(flower->place);
            ASSERT_EQ(out.size(), 2u);
            TFlowerRig::Click(view, RingPoint(out[0]));
            TFlowerRig::Click(view, RingPoint(out[1]));
            view.OnMouseDown(kMiddle.x, kMiddle.y);
        });
    ExpectAWinKeptFromItsWinningMove(runs);
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}
