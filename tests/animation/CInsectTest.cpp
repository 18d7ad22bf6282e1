/*
 * Flies insects through hovering, flight, rest and absence, and checks their settings, paths and
 * timing. Update advances stateTimer towards duration, at which the next state begins, and runs
 * leaveTimer down to a departure. The long tests load settings, set the flight area and then step
 * time evenly, looking at the insect only when its state differs from the previous step. Random
 * choices come from a generator seeded with EngineSrand, so tests that need repeatable flights
 * seed it before loading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "animation/CAnimator.h"
#include "animation/CInsect.h"
#include "animation/ModelFactory.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "engine/util/TRandom.h"

namespace {

constexpr float kDt = 1.0f / 60;

// An entity or MODEL element with the given attributes.
struct TElement {
    TXmlNode node{"MODEL"};
    // Without arguments the element stays bare, which is how the tests ask for a kind's defaults.
    TElement(std::initializer_list<std::pair<const char*, const char*>> attributes = {})
    {
        for (const auto& [key, value] : attributes)
            node.AddAttribute(key, value);
        node.Flush();
    }
};

// A picture that never reaches the device: enough for the insect to hold a resting picture.
struct TFakePicture {
    TTexture texture;
    TFakePicture()
    {
        texture.width = 32;
        texture.height = 32;
    }
    // Points at the member texture, so it is of use only while this object lives; the dragonfly
    // test declares its picture ahead of the insect.
    TSafePointer<TTexture*> Pointer() { return TSafePointer<TTexture*>(&texture); }
};

// An insect whose next targets are given, counting its state-change calls.
class TSteeredInsect : public CInsect {
public:
    TSteeredInsect(CAnimator* owner) : CInsect("steered", owner) {}
    // A fixed answer replaces the insect's own choice, so the end of a path can be compared
    // exactly.
    void ChooseTarget(TVec2& out) override { out = target; }
    void OnStateChange() override { ++stateChanges; }
    TVec2 target{300, 200};
    int stateChanges = 0;
};

bool Near(const TVec2& a, const TVec2& b, float tolerance = 1e-3f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

float Distance(const TVec2& a, const TVec2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

} // namespace

TEST(CInsect, KindsAnswerAsInsectAlongTheSpriteChainAndTheFactoryMakesOnlyThePlainOne)
{
    CAnimator animator;
    CInsectDragonfly dragon("dragon", &animator);
    CInsectButterfly butter("butter", &animator);
    // CreateModel returns a raw pointer, and the unique_ptr takes over deleting the model.
    std::unique_ptr<CHandle> made(CAnimator::CreateModel("insect_strekoza", "bug", animator));
    ASSERT_NE(made, nullptr);
    for (CHandle* h : {static_cast<CHandle*>(&dragon), static_cast<CHandle*>(&butter), made.get()})
        for (TClassId id : {CInsect::ClassId(), CSpriteAnimModel::ClassId(), CSpriteTransformModel::ClassId(),
                            CAnimModel::ClassId(), CHandle::ClassId()})
            EXPECT_TRUE(h->IsKindOf(id));
    EXPECT_EQ(made->GetName(), "bug");
    EXPECT_EQ(SafeCast<CInsect>(made.get())->state, CInsect::Inactive);
    EXPECT_EQ(MakeInsectModel("sprite", "s", animator), nullptr);
}

TEST(CInsect, EachKindLoadsItsOwnDefaultsAndPresentAttributesWin)
{
    EngineSrand(7);
    CAnimator animator;
    struct Kind {
        const char* what;
        std::unique_ptr<CInsect> insect;
        // Mind the order when adding a row: stay, fly and idle times list the maximum first, leave
        // and away times the minimum first.
        float maxStay, minStay, maxFly, minFly, maxIdle, minIdle, chance;
        float minLeave, maxLeave, minAway, maxAway;
    };
    Kind kinds[3] = {
        {"factory", std::make_unique<CInsect>("i", &animator), 1.5f, 0.5f, 1.5f, 0.5f, 5, 3, 0.5f, 10, 15, 3, 5},
        {"dragonfly", std::make_unique<CInsectDragonfly>("d", &animator), 1.5f, 0.7f, 2, 0.7f, 2.5f, 1.9f, 0.3f, 10,
         15, 3, 5},
        {"butterfly", std::make_unique<CInsectButterfly>("b", &animator), 0, 0, 0.5f, 0.5f, 2.5f, 1.9f, 0.1f, 30, 30,
         30, 5},
    };
    // The two scenery kinds load through LoadSettings of their own type and the factory insect
    // through LoadXml, so the concrete type has to be found first.
    auto load = [](CInsect& insect, TXmlNode& node) {
        if (auto* d = dynamic_cast<CInsectDragonfly*>(&insect))
            d->LoadSettings(node);
        else if (auto* b = dynamic_cast<CInsectButterfly*>(&insect))
            b->LoadSettings(node);
        else
            insect.LoadXml(node);
    };
    for (Kind& k : kinds) {
        TElement empty;
        CInsect& i = *k.insect;
        load(i, empty.node);
        EXPECT_FLOAT_EQ(i.maxTimeStay, k.maxStay) << k.what;
        EXPECT_FLOAT_EQ(i.minTimeStay, k.minStay) << k.what;
        EXPECT_FLOAT_EQ(i.maxTimeFly, k.maxFly) << k.what;
        EXPECT_FLOAT_EQ(i.minTimeFly, k.minFly) << k.what;
        EXPECT_FLOAT_EQ(i.maxTimeIdle, k.maxIdle) << k.what;
        EXPECT_FLOAT_EQ(i.minTimeIdle, k.minIdle) << k.what;
        EXPECT_FLOAT_EQ(i.chanceIdle, k.chance) << k.what;
        // The first departure time is drawn at random while loading, so only its range is known.
        // For the butterfly both ends are 30, which makes this an exact check.
        EXPECT_GE(i.leaveTimer, k.minLeave) << k.what;
        EXPECT_LE(i.leaveTimer, k.maxLeave) << k.what;
        EXPECT_FLOAT_EQ(i.minAway, k.minAway) << k.what;
        EXPECT_FLOAT_EQ(i.maxAway, k.maxAway) << k.what;
        EXPECT_FALSE(i.flip) << k.what;

        TElement set({{"max_time_fly", "3"}, {"min_time_stay", "0.25"}, {"chance_idle", "1"}, {"flip", "true"}});
        // Loads the same insect a second time, so these values have to replace the defaults from
        // the first load.
        load(i, set.node);
        EXPECT_FLOAT_EQ(i.maxTimeFly, 3) << k.what;
        EXPECT_FLOAT_EQ(i.minTimeStay, 0.25f) << k.what;
        EXPECT_FLOAT_EQ(i.chanceIdle, 1) << k.what;
        // The factory insect flips on "true", the scenery insects on "false".
        bool factory = k.what == std::string("factory");
        EXPECT_EQ(i.flip, factory) << k.what;
        // The opposite word must turn each result over, which rules out a flag merely left from
        // the load before.
        TElement unflip({{"flip", "false"}});
        load(i, unflip.node);
        EXPECT_EQ(i.flip, !factory) << k.what;
    }
    // The static_cast relies on the butterfly being the third row of the table.
    auto* butter = static_cast<CInsectButterfly*>(kinds[2].insect.get());
    EXPECT_FLOAT_EQ(butter->lenStep, 100);
    TElement step({{"len_step", "40"}});
    butter->LoadSettings(step.node);
    EXPECT_FLOAT_EQ(butter->lenStep, 40);
    // Only the scenery insects get the easing curve.
    EXPECT_EQ(kinds[0].insect->ease.p2, TVec2(0, 0));
    EXPECT_EQ(kinds[1].insect->ease.p2, TVec2(0.3f, 1));
}

TEST(CInsect, DragonflyScaleIsRandomWhenAbsentAndDividedByDistance)
{
    CAnimator animator;
    struct Case {
        const char* scale;
        const char* distance;
        // Bounds for the final scale, after division by the distance. With no scale and a distance
        // of 2, the random 0.4 to 0.6 becomes 0.2 to 0.3. Where both bounds are equal the result
        // must be that number. The generator isn't seeded, since the range has to hold for
        // whatever is drawn.
        float lo, hi, expectedDistance;
    } cases[] = {
        {"", "", 0.4f, 0.6f, 1},
        {"0", "", 0.4f, 0.6f, 1},
        {"0.8", "", 0.8f, 0.8f, 1},
        {"0.8", "2", 0.4f, 0.4f, 2},
        {"", "2", 0.2f, 0.3f, 2},
        // A depth of zero or less would divide scale and flight time by it: ignored.
        {"0.8", "0", 0.8f, 0.8f, 1},
        {"0.8", "-2", 0.8f, 0.8f, 1},
    };
    for (const Case& c : cases) {
        CInsectDragonfly d("d", &animator);
        // An empty string is still added as an attribute, so these rows also show that an empty
        // value counts as no value.
        TElement e({{"scale", c.scale}, {"distance", c.distance}});
        d.LoadSettings(e.node);
        EXPECT_GE(d.scale.Get(), c.lo - 1e-6f) << c.scale << " / " << c.distance;
        EXPECT_LE(d.scale.Get(), c.hi + 1e-6f) << c.scale << " / " << c.distance;
        EXPECT_FLOAT_EQ(d.distance, c.expectedDistance) << c.distance;
    }
}

TEST(CInsect, EaseStartsAndStopsGentlyAndPutsTheMidFlightAtTheMiddleOfThePath)
{
    CAnimator animator;
    CInsectDragonfly d("d", &animator);
    TElement e;
    d.LoadSettings(e.node);
    CInsect factory("f", &animator);
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f}) {
        TVec2 p;
        CubicBezierPoint(p, d.ease, t);
        // The curve's y is the share of the path covered at time share t. The polynomial is flat
        // at both ends: a quarter of the time covers 0.156 of the way, and half the time exactly
        // half.
        EXPECT_NEAR(p.y, 3 * t * t - 2 * t * t * t, 1e-5f) << t;
        // The all-zero curve of a factory insect never leaves the start.
        CubicBezierPoint(p, factory.ease, t);
        EXPECT_EQ(p.y, 0) << t;
    }
    // No hover and a flight of exactly one second: an update of zero length is enough to take off,
    // and 0.5 s later the flight is at half time, where the eased share is also 0.5.
    d.maxTimeStay = d.minTimeStay = 0;
    d.maxTimeFly = d.minTimeFly = 1;
    d.SetFlightArea(100, 100, 900, 600);
    d.Update(0);  // takes off
    ASSERT_EQ(d.state, CInsect::Fly);
    d.Update(0.5f);
    TVec2 middle;
    CubicBezierPoint(middle, d.path, 0.5f);
    EXPECT_TRUE(Near(d.pos.Get(), middle));
}

TEST(CInsect, DepartureHeadsForTheNearerSideKeepingTheChosenHeight)
{
    CAnimator animator;
    struct Case {
        float x;
        int startState;
        // The side changes at x = 600: from 599 the insect leaves to -100, from 600 to 1400. Both
        // exits lie outside the 1280-wide area.
        float exitX;
    } cases[] = {
        {599, CInsect::Stay, -100}, {600, CInsect::Stay, 1400}, {0, CInsect::Fly, -100}, {1000, CInsect::FlyToIdle, 1400},
    };
    for (const Case& c : cases) {
        TSteeredInsect insect(&animator);
        TElement e;
        insect.LoadXml(e.node);
        insect.SetFlightArea(0, 0, 1280, 768);
        insect.state = c.startState;
        // With 97 s left in the state, the expired leaveTimer is the only thing that can end it in
        // this update.
        insect.duration = 100;
        insect.stateTimer = 3;
        insect.pos.Set(TVec2(c.x, 321));
        insect.leaveTimer = 0.01f;
        insect.Update(0.02f);
        EXPECT_TRUE(insect.leaveRequested) << c.x;
        EXPECT_TRUE(insect.leaving) << c.x;
        EXPECT_EQ(insect.state, CInsect::Fly) << c.x;
        // The path starts at the current position even from Fly and FlyToIdle, so a departure cuts
        // short a flight under way.
        EXPECT_EQ(insect.path.p0, TVec2(c.x, 321)) << c.x;
        // The exit takes its height from the chosen target, 200, and not from the 321 the insect
        // is at.
        EXPECT_EQ(insect.path.p3, TVec2(c.exitX, insect.target.y)) << c.x;
        // Starting the departure makes no OnStateChange call, even where the state goes from Stay
        // to Fly.
        EXPECT_EQ(insect.stateChanges, 0) << c.x;
    }
}

TEST(CInsect, OnlyAHoveringOrRestingInsectIsScared)
{
    CAnimator animator;
    for (int state : {CInsect::Stay, CInsect::Fly, CInsect::FlyToIdle, CInsect::Away}) {
        TSteeredInsect insect(&animator);
        insect.SetFlightArea(0, 0, 1280, 768);
        // Keeps a departure from interfering with the scare.
        insect.leaveTimer = 100;
        insect.state = state;
        insect.duration = 2;
        insect.stateTimer = 0.5f;
        insect.Scare();
        if (state != CInsect::Stay) {
            EXPECT_FLOAT_EQ(insect.stateTimer, 0.5f) << state;
            continue;
        }
        // Scaring moves stateTimer from 0.5 up to the full duration and leaves the state alone.
        // The take-off comes with the next update, even one of zero length.
        EXPECT_FLOAT_EQ(insect.stateTimer, 2);
        insect.Update(0);
        EXPECT_EQ(insect.state, CInsect::Fly);
        EXPECT_EQ(insect.path.p3, insect.target);
    }
}

TEST(CInsect, DefaultDragonflyKeepsToItsTimingTable)
{
    EngineSrand(12345);
    CAnimator animator;
    TFakePicture rest;
    CInsectDragonfly d("dragon", &animator);
    TElement e;
    d.LoadSettings(e.node);
    d.idleTexture = rest.Pointer();
    d.AddIdleRect(500, 500, 560, 520);
    d.SetFlightArea(100, 100, 1100, 600);
    int rests = 0, aways = 0, returns = 0;
    // The loaded leaveTimer sets the earliest first departure; later ones are measured from the
    // last return.
    float sinceReturn = 0, firstGap = d.leaveTimer;
    int previous = d.state;
    // Three minutes of flight in steps of a sixtieth of a second.
    for (int step = 0; step < 180 * 60; ++step) {
        d.Update(kDt);
        sinceReturn += kDt;
        // Duration and leaveTimer are drawn when a state begins, so each is checked once, in the
        // step where the state changed.
        if (d.state == previous)
            continue;
        if (d.state == CInsect::Fly) {
            EXPECT_GE(d.duration, 0.7f - 1e-5f);
            EXPECT_LE(d.duration, 2.0f + 1e-5f);
        } else if (d.state == CInsect::Stay && previous == CInsect::FlyToIdle) {
            // Stay has three meanings here, told apart by the state before it: a rest after
            // FlyToIdle, a hover after Fly, and a return after Away.
            ++rests;
            EXPECT_GE(d.duration, 1.9f - 1e-5f);
            EXPECT_LE(d.duration, 2.5f + 1e-5f);
            TVec2 p = d.pos.Get();
            EXPECT_TRUE(p.x >= 500 && p.x <= 560 && p.y >= 500 && p.y <= 520);
            EXPECT_EQ(d.GetTexture().GetRaw(), &rest.texture);
        } else if (d.state == CInsect::Stay && previous == CInsect::Fly) {
            EXPECT_GE(d.duration, 0.7f - 1e-5f);
            EXPECT_LE(d.duration, 1.5f + 1e-5f);
        } else if (d.state == CInsect::Away) {
            ++aways;
            TVec2 p = d.pos.Get();
            EXPECT_TRUE(p.x < 0 || p.x > 1280) << p.x;
            EXPECT_GE(d.leaveTimer, 3 - 1e-5f);
            EXPECT_LE(d.leaveTimer, 5 + 1e-5f);
            // The timer can run out partway through a step, hence the allowance of one step.
            EXPECT_GE(sinceReturn, (returns == 0 ? firstGap : 10) - kDt);
        } else if (d.state == CInsect::Stay && previous == CInsect::Away) {
            ++returns;
            sinceReturn = 0;
            EXPECT_GE(d.leaveTimer, 10 - kDt);
            EXPECT_LE(d.leaveTimer, 15);
        }
        previous = d.state;
    }
    EXPECT_GT(rests, 0);
    // Even the slowest round fits: up to 15 s in the area, 2 s flying out and 5 s away. That puts
    // the first absence at about 17 s and the eighth at about 171 s, within the 180 s.
    EXPECT_GE(aways, 8);
    // The last absence may still be going on when the run ends.
    EXPECT_GE(returns, aways - 1);
}

TEST(CInsect, ButterflyHopsAFixedStepAndFirstLeavesAfterThirtySeconds)
{
    EngineSrand(99);
    CAnimator animator;
    CInsectButterfly b("butter", &animator);
    TElement e;
    b.LoadSettings(e.node);
    b.SetFlightArea(200, 150, 1000, 600);
    // A negative firstLeave means that no departure has been requested yet.
    float time = 0, firstLeave = -1;
    int hops = 0, aways = 0;
    int previous = b.state;
    for (int step = 0; step < 90 * 60; ++step) {
        b.Update(kDt);
        time += kDt;
        if (firstLeave < 0 && b.leaveRequested)
            firstLeave = time;
        if (b.state == previous)
            continue;
        // Departure flights are left out, because they go to an exit beyond the area instead of
        // one fixed step away.
        if (b.state == CInsect::Fly && !b.leaveRequested) {
            ++hops;
            // The hop is as long as lenStep, 100 by default, whatever its direction.
            EXPECT_NEAR(Distance(b.path.p0, b.path.p3), 100, 1e-2f);
            EXPECT_NEAR(b.duration, 0.5f, 1e-5f);
        } else if (b.state == CInsect::Stay && previous == CInsect::Fly) {
            // No hovering between hops: the next take-off is in the next update.
            EXPECT_EQ(b.duration, 0);
        } else if (b.state == CInsect::Away) {
            ++aways;
            EXPECT_GE(b.leaveTimer, 5 - 1e-4f);
            EXPECT_LE(b.leaveTimer, 30 + 1e-4f);
        }
        previous = b.state;
    }
    // Two steps of tolerance cover the step in which the timer runs out and the rounding of 1800
    // added fractions.
    EXPECT_NEAR(firstLeave, 30, 2 * kDt);
    // Hops of half a second with one step between them could number about 58 in the first 30 s
    // alone, so 40 is a loose floor.
    EXPECT_GT(hops, 40);
    EXPECT_GE(aways, 1);
}

TEST(CInsect, SameSeedReplaysTheSameFlight)
{
    auto run = [](uint32_t seed) {
        // Seeding comes before the insect is made and loaded, as loading already draws numbers; a
        // later call would leave those draws to the state of earlier tests.
        EngineSrand(seed);
        CAnimator animator;
        CInsectDragonfly d("dragon", &animator);
        TElement e;
        d.LoadSettings(e.node);
        d.SetFlightArea(0, 0, 1280, 768);
        std::vector<TVec2> track;
        for (int step = 0; step < 20 * 30; ++step) {
            d.Update(1.0f / 30);
            track.push_back(d.pos.Get());
        }
        return track;
    };
    EXPECT_EQ(run(5), run(5));
    // A different seed has to give a different track, otherwise an insect that ignored the
    // generator would pass the line above.
    EXPECT_NE(run(5), run(6));
}

TEST(CInsect, RandomPointInRectsStaysInsideAndAnEmptyListGivesMinusOne)
{
    EngineSrand(3);
    TVec2 p;
    // An empty list writes the marker (-1, -1) instead of leaving the point untouched.
    RandomPointInRects({}, p);
    EXPECT_EQ(p, TVec2(-1, -1));
    std::vector<IdleRect> one = {{10, 10, 20, 30}};
    // The second rectangle has an area of 1 against 200 for the first. Chosen by area it would
    // come up about 10 times in 2000, chosen evenly about 1000 times, so the bounds of 800 and
    // 1200 require an even choice per rectangle.
    std::vector<IdleRect> two = {{10, 10, 20, 30}, {100, 100, 101, 101}};
    int inSecond = 0;
    for (int i = 0; i < 2000; ++i) {
        RandomPointInRects(one, p);
        EXPECT_TRUE(p.x >= 10 && p.x <= 20 && p.y >= 10 && p.y <= 30) << p.x << "," << p.y;
        RandomPointInRects(two, p);
        // The first rectangle ends at x = 20, so an x of 100 or more can only come from the
        // second.
        inSecond += p.x >= 100;
    }
    EXPECT_GT(inSecond, 800);
    EXPECT_LT(inSecond, 1200);
}
