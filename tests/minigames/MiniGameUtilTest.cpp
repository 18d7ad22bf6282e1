/*
 * Checks the helpers that puzzle views share: making entities, seeded random draws, glides, layer
 * hits, lookups, hover glows and reading numbers. Most tests run a table of cases through one
 * helper and print the case's input when it fails. The random tests rest on determinism: the same
 * seed gives the same draws, so a result can be replayed and compared. The clock source and the
 * transient mode are shared by the whole process, so a test that changes them puts them back
 * before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

#include "animation/CHighlight.h"
#include "engine/util/Time.h"
#include "minigames/MiniGameUtil.h"
#include "quest/CQuest.h"
#include "scene/entities/CMiniGameEntity.h"
#include "scene/entities/CVisual.h"
#include "tests/views/GameRigs.h"
#include "tests/views/ViewTestSupport.h"

namespace {
// Seeds whose first draw is 32767 and 0: the ends of the generator's range.
constexpr uint32_t kSeedDrawingMax = 4028364353u;
constexpr uint32_t kSeedDrawingZero = 2708534849u;
} // namespace

TEST(MiniGameUtil, PuzzleEntityIsBoundToItsLayerUnpickableLevelledAndOwnedByTheView)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom("");
    // The sub level is cut to a whole number, so "2.7" gives 2. An unknown level name drops the
    // sub level with it: the third case stays at 1, 0 although it asks for 3.
    const struct {
        const char* attributes;
        int level, subLevel;
    } cases[] = {
        // No "level": the layer of the id gives the level (lower is the picture's second layer).
        {R"(id="lower")", 1, 0},
        {R"(id="lower" level="hotspot" sub_level="2.7")", 4, 2},
        // A level naming no layer changes nothing.
        {R"(id="lower" level="nowhere" sub_level="3")", 1, 0},
    };
    for (const auto& c : cases) {
        TElement element(std::string("<PIECE ") + c.attributes + "/>");
        auto* piece = MakePuzzleEntity<CMiniGameEntity>(*view, *element);
        // Must stop the test here on null, as the lines below read through the visual.
        ASSERT_NE(piece->GetVisual(), nullptr);
        EXPECT_EQ(piece->GetVisual()->GetPos(), TPoint(150, 150)) << c.attributes;
        EXPECT_EQ(piece->GetVisual()->level, c.level) << c.attributes;
        EXPECT_EQ(piece->GetVisual()->subLevel, c.subLevel) << c.attributes;
        EXPECT_EQ(piece->GetValue("pick"), "false");
        EXPECT_TRUE(piece->persistent);
        EXPECT_EQ(piece->GetScriptText(), nullptr);
    }
    // The view keeps entities of equal id side by side: each of the three cases added its own
    // "lower" and none replaced an earlier one.
    EXPECT_EQ(std::count_if(view->GetEntities().begin(), view->GetEntities().end(),
                            [](const auto& e) { return e->GetId() == "lower"; }),
              3);
}

TEST(MiniGameUtil, EntitiesMadeInCodeAreNotSavedAndTheModeComesBack)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom("");
    TransientEntityMode = false;
    {
        // The guards are destroyed in reverse order, so the nested one puts back true and the
        // outer one then puts back false. A guard that simply cleared the mode would pass this
        // part, which is why the mode is set to true before the next scope.
        TTransientEntities transient;
        TTransientEntities nested;
        view->AddEntity(new CMiniGameEntity("marker", view, view->NewLayerVisual("piece")));
    }
    EXPECT_FALSE(TransientEntityMode);
    EXPECT_FALSE(view->FindEntity("marker")->persistent);
    TransientEntityMode = true;
    { TTransientEntities inside; }
    EXPECT_TRUE(TransientEntityMode);
    TransientEntityMode = false;
}

TEST(MiniGameUtil, DrawsCoverTheRangeAndTheTopDrawWrapsToTheFirstIndex)
{
    const struct {
        uint32_t seed;
        int n;
        double fraction;
        int index;
    } cases[] = {
        {kSeedDrawingMax, 7, 1.0, 0},   // 32767 / 32767 × 7 = 7: past the end
        {kSeedDrawingZero, 7, 0.0, 0},
        {kSeedDrawingMax, 0, 1.0, 0},   // no items: index 0, the draw still made
        {kSeedDrawingMax, -3, 1.0, 0},
    };
    for (const auto& c : cases) {
        // Seeded again before each helper, so that both see the seed's first draw. The two seeds
        // suit only the present generator; if its arithmetic changes, new ones must be found.
        EngineSrand(c.seed);
        EXPECT_EQ(RandFraction(), c.fraction) << c.seed;
        EngineSrand(c.seed);
        EXPECT_EQ(RandIndex(c.n), c.index) << c.seed << " " << c.n;
    }
    // Every index of a range comes up, none outside it.
    EngineSrand(1);
    std::vector<int> seen(5, 0);
    for (int i = 0; i < 500; ++i) {
        const int index = RandIndex(5);
        // The bounds are asserted before the index is used, since a stray one would write outside
        // the vector.
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 5);
        ++seen[static_cast<size_t>(index)];
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 0), 0);
}

TEST(MiniGameUtil, SeedingFromATestClockRepeatsAndShufflingKeepsEveryItem)
{
    // The seed is the clock's reading in whole thousands: 42999 / 1000 gives 42, where rounding
    // would give 43.
    SetTimeSourceForTest([] { return 42999; });
    EngineSrandFromClock();
    const int first = EngineRand();
    EngineSrand(42);
    EXPECT_EQ(EngineRand(), first);
    SetTimeSourceForTest(nullptr);

    std::vector<int> items(9);
    std::iota(items.begin(), items.end(), 0);
    EngineSrand(7);
    ShuffleItems(items);
    std::vector<int> sorted = items;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // A shuffle may rightly leave the order as it was; this holds because seed 7 is fixed and is
    // known to move something.
    EXPECT_NE(items, sorted);
    std::vector<int> none, one = {5};
    ShuffleItems(none);
    ShuffleItems(one);
    EXPECT_EQ(one, std::vector<int>({5}));
}

TEST(MiniGameUtil, GlideStopsOnItsTargetAndLayerHitsExcludeTheFarEdges)
{
    // A step that would pass the target ends on it, in both directions: 0.9 + 0.25 = 1.15 gives 1,
    // and 0.1 - 0.3 = -0.2 gives 0. A value already at its target stays there whatever the step.
    const struct {
        float value, target, step, expected;
    } glides[] = {
        {0, 1, 0.25f, 0.25f}, {0.9f, 1, 0.25f, 1}, {1, 0, 0.3f, 0.7f}, {0.1f, 0, 0.3f, 0}, {0.5f, 0.5f, 1, 0.5f},
    };
    for (const auto& g : glides)
        EXPECT_FLOAT_EQ(GlideTowards(g.value, g.target, g.step), g.expected) << g.value << " -> " << g.target;

    TRoomRig rig;
    const struct {
        const char* layer;
        TPoint point;
        bool hit;
    } hits[] = {
        {"hotspot", {300, 300}, true}, {"hotspot", {349, 349}, true}, {"hotspot", {350, 320}, false},
        {"hotspot", {320, 350}, false}, {"hotspot", {299, 320}, false}, {"missing", {300, 300}, false},
    };
    for (const auto& h : hits)
        EXPECT_EQ(HitLayer(rig.room, h.layer, h.point), h.hit) << h.layer << " " << h.point.x << "," << h.point.y;
    EXPECT_FALSE(HitLayer(nullptr, "hotspot", {300, 300}));
}

TEST(MiniGameUtil, RandomTurnsDrawFromTheClockSeedInTheMapsOrderAndNothingFromAnEmptyMap)
{
    // Each value equals the place of its key in sorted order, so the list of turned values is also
    // the list of drawn indices. The map is filled as c, a, b to show that insertion order plays
    // no part.
    int a = 0, b = 1, c = 2;
    const std::map<std::string, int*> items = {{"c", &c}, {"a", &a}, {"b", &b}};
    std::vector<int> turned;
    SetTimeSourceForTest([] { return 42999; });
    TurnAtRandom(items, 30, [&](int& item) { turned.push_back(item); });
    SetTimeSourceForTest(nullptr);
    // The same draws as the clock's seed gives, each an index into the ids' order a, b, c.
    EngineSrand(42);
    std::vector<int> expected;
    for (int i = 0; i < 30; ++i)
        expected.push_back(RandIndex(3));
    EXPECT_EQ(turned, expected);
    EXPECT_EQ(std::set<int>(turned.begin(), turned.end()), (std::set<int>{0, 1, 2}));

    int calls = 0;
    // An empty map needs its own check, because RandIndex answers 0 for no items and there is no
    // item 0 to turn.
    TurnAtRandom(std::map<std::string, int*>(), 5, [&](int&) { ++calls; });
    TurnAtRandom(items, 0, [&](int&) { ++calls; });
    TurnAtRandom(items, -3, [&](int&) { ++calls; });
    EXPECT_EQ(calls, 0);

    EXPECT_EQ(FindIn(items, "b"), &b);
    EXPECT_EQ(FindIn(items, "d"), nullptr);
}

TEST(MiniGameUtil, FindInAnswersPlainOwnedAndWeakItemsAndNullForAGoneOne)
{
    // The lookup hands out a plain pointer while the map goes on owning the item.
    std::map<std::string, std::unique_ptr<int>> owned;
    owned["a"] = std::make_unique<int>(1);
    EXPECT_EQ(FindIn(owned, "a"), owned["a"].get());
    EXPECT_EQ(FindIn(owned, "b"), nullptr);

    auto glow = std::make_unique<CHighlight>(0.5f, 0.2f, 0.2f);
    std::map<std::string, TSafePointer<CHighlight*>> weak;
    weak["g"] = glow.get();
    EXPECT_EQ(FindIn(weak, "g"), glow.get());
    // Destroying the glow empties the weak pointer but leaves its key in the map, so the lookup
    // must give null for a key that is still present.
    glow.reset();
    EXPECT_EQ(FindIn(weak, "g"), nullptr);
}

TEST(MiniGameUtil, AHoverGlowLightsOnEnteringFadesOnLeavingAndMayTakeTheHoverUnlit)
{
    // Each case: the hover before, the mouse over the piece, whether it may light;
    // then the glow's change (+ fading in, - fading out, 0 none) and the hover after.
    const struct {
        // A hover taken while lighting is not allowed still counts as a hover. As a piece already
        // hovered gets no change, it will not light until the mouse leaves and enters again.
        // Leaving fades the glow even when lighting is not allowed.
        bool hovered, over, mayLight;
        char glow;
        bool after;
    } cases[] = {
        {false, true, true, '+', true},   {true, true, true, '0', true},   {true, false, true, '-', false},
        {false, false, true, '0', false}, {false, true, false, '0', true}, {true, false, false, '-', false},
    };
    for (const auto& c : cases) {
        CHighlight glow(0.5f, 0.2f, 0.2f);
        bool hovered = c.hovered;
        // The answer is whether the mouse is over the piece, not whether the glow changed.
        EXPECT_EQ(FollowHover(glow, hovered, c.over, c.mayLight), c.over);
        const char change = glow.fadingIn ? '+' : glow.fadingOut ? '-' : '0';
        EXPECT_EQ(change, c.glow) << c.hovered << c.over << c.mayLight;
        EXPECT_EQ(hovered, c.after) << c.hovered << c.over << c.mayLight;
    }
    // The brighter hover raises the glow's top only as it lights.
    CHighlight glow(0.3f, 0.2f, 0.2f);
    // Already hovered, so this call is no entry and the top stays at 0.3; with the flag cleared
    // below, the same call counts as entering and raises it to 0.7.
    bool hovered = true;
    FollowHoverAt(glow, hovered, true, 0.7f);
    EXPECT_FLOAT_EQ(glow.maxLevel, 0.3f);
    hovered = false;
    EXPECT_TRUE(FollowHoverAt(glow, hovered, true, 0.7f));
    EXPECT_FLOAT_EQ(glow.maxLevel, 0.7f);
    EXPECT_TRUE(glow.fadingIn);
}

TEST(MiniGameUtil, NumbersAreHeldInTheirRangeAndWhatIsRefusedOrHeldIsSaid)
{
    // Finite numbers outside the range go to its nearer end, so 1e308 gives 1000. Text that is no
    // finite number counts as 0 instead: "inf" gives 0, not the top of its range. Where the range
    // has no 0, as in 1 to 5, the result is its low end, 1.
    const struct {
        const char* text;
        SNumberRange range;
        double read;
        bool said;
    } cases[] = {
        {"12.5", kTimeRange, 12.5, false},
        {"", kCoordinateRange, 0, false},
        {"abc", kCoordinateRange, 0, true},
        {"nan", kCoordinateRange, 0, true},
        {"inf", kTurnsRange, 0, true},
        {"-inf", {1, 5}, 1, true},
        {"1e308", kCountRange, 1000, true},
        {"-1", kSizeRange, 0, true},
        {"2147483648", kCoordinateRange, 100000, true},
    };
    // Each text appears once in the table, because a repeated one for the same attribute would be
    // read without a message.
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadNumber("room", "a", c.text, c.range), c.read) << c.text;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find(std::string("puzzle view room: a ") + c.text) != std::string::npos, c.said)
            << c.text << "\n" << said;
    }
    // The fraction is cut towards zero; rounding down would give -8.
    EXPECT_EQ(ReadWhole("room", "a", "-7.9", kCoordinateRange), -7);

    // A positive number: absent text gives the fallback quietly, anything else not above 0 says so
    // (of another attribute: a text is said once in the run for its attribute).
    const struct {
        // The fallback replaces only what is not above 0. A number that is too large is still held
        // at the top of the range, so "1e9" gives 3600 and not 0.5.
        const char* text;
        double read;
        bool said;
    } positive[] = {{"", 0.5, false}, {"0.2", 0.2, false}, {"0", 0.5, true}, {"nan", 0.5, true}, {"1e9", 3600, true}};
    for (const auto& c : positive) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadPositive("room", "b", c.text, kTimeRange, 0.5), c.read) << c.text;
        EXPECT_EQ(!testing::internal::GetCapturedStderr().empty(), c.said) << c.text;
    }
}
