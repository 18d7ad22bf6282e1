/*
 * Builds the insect visual from a small XML element and checks what it puts into its animator: how
 * many insects, of which kind and with what flight and rest areas. It then checks how clicks and
 * updates reach them. The tests look at the insects through pointers collected from the visual's
 * animator and set their sprites and states directly, so that hits and timers have exact values.
 */
#include <gtest/gtest.h>

#include <utility>

#include "animation/CAnimator.h"
#include "animation/CInsect.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"
#include "scene/entities/CInsectVisual.h"

namespace {

// A scenery entity's element with the given attributes.
struct TElement {
    // The tag stays BUTTERFLY for dragonflies and moths too; the kind under test is the separate
    // constructor argument.
    TXmlNode node{"BUTTERFLY"};
    TElement(std::initializer_list<std::pair<const char*, const char*>> attributes = {})
    {
        for (const auto& [key, value] : attributes)
            node.AddAttribute(key, value);
        node.Flush();
    }
};

// The pointers are borrowed from the visual's animator and come in model order, so index 0 is the
// insect that clicks are tested against. Models that are not insects are skipped.
std::vector<CInsect*> Insects(CInsectVisual& visual)
{
    std::vector<CInsect*> out;
    for (int i = 0; i < visual.GetAnimator()->GetModelCount(); ++i)
        if (CInsect* insect = SafeCast<CInsect>(visual.GetAnimator()->GetModelAt(i)))
            out.push_back(insect);
    return out;
}

} // namespace

TEST(CInsectVisual, CountMakesThatManyInsectsAndZeroMeansOneButterflyOrTwoDragonflies)
{
    // The count is cut to a whole number before zero is looked at: 2.9 gives 2, while 0.5 becomes
    // 0 and so gives the default two dragonflies. A negative count gives no insect, and neither
    // does an unknown kind, whatever its count.
    struct Case {
        const char* kind;
        const char* count;
        int expected;
    } cases[] = {
        {"butterfly", "", 1},   {"butterfly", "0", 1},  {"butterfly", "3", 3},   {"butterfly", "2.9", 2},
        {"butterfly", "-1", 0}, {"dragonfly", "", 2},   {"dragonfly", "0", 2},   {"dragonfly", "4", 4},
        {"dragonfly", "-3", 0}, {"dragonfly", "0.5", 2}, {"moth", "3", 0},
        // A damaged count is held to a hundred instead of filling the memory.
        {"dragonfly", "1e30", 100},
    };
    for (const Case& c : cases) {
        TElement e({{"count", c.count}});
        // Whatever is printed about a bad count is kept out of the test's output; its text is not
        // checked.
        testing::internal::CaptureStderr();
        CInsectVisual visual(e.node, c.kind, 100, 50, 900, 600);
        testing::internal::GetCapturedStderr();
        std::vector<CInsect*> insects = Insects(visual);
        ASSERT_EQ(static_cast<int>(insects.size()), c.expected) << c.kind << " " << c.count;
        // The std::string on one side makes this compare the text and not two pointers.
        bool butterfly = c.kind == std::string("butterfly");
        for (CInsect* insect : insects) {
            EXPECT_EQ(insect->GetName(), butterfly ? "butter" : "dragon");
            if (butterfly)
                EXPECT_NE(dynamic_cast<CInsectButterfly*>(insect), nullptr);
            else
                EXPECT_NE(dynamic_cast<CInsectDragonfly*>(insect), nullptr);
            // Settings loaded (the kind's own defaults) and the flight area given.
            EXPECT_FLOAT_EQ(insect->chanceIdle, butterfly ? 0.1f : 0.3f);
            EXPECT_TRUE(insect->active);
            EXPECT_EQ(insect->state, CInsect::Stay);
            // Elements 0 and 3 are the first and last of the four area numbers given to the
            // constructor.
            EXPECT_FLOAT_EQ(insect->area[0], 100);
            EXPECT_FLOAT_EQ(insect->area[3], 600);
            // Insects start left of the screen, which the update test at the end relies on.
            EXPECT_FLOAT_EQ(insect->pos.Get().x, -100);
        }
    }
}

TEST(CInsectVisual, RestAreasReachEveryInsect)
{
    TElement e({{"count", "3"}});
    CInsectVisual visual(e.node, "dragonfly", 0, 0, 1280, 768);
    visual.AddRestArea(10, 10, 20, 20);
    visual.AddRestArea(30, 30, 40, 40);
    for (CInsect* insect : Insects(visual)) {
        // Both areas arrive in the order they were added, so index 1 is the second one.
        ASSERT_EQ(insect->IdleRectCount(), 2);
        EXPECT_EQ(insect->idleRects[1].x0, 30);
        EXPECT_EQ(insect->idleRects[1].y1, 40);
    }
}

TEST(CInsectVisual, ClickHitsTheFirstInsectsPictureCentredOnItsSprite)
{
    TElement e({{"count", "2"}});
    CInsectVisual visual(e.node, "butterfly", 0, 0, 1280, 768);
    std::vector<CInsect*> insects = Insects(visual);
    ASSERT_EQ(insects.size(), 2u);
    // A 40 × 21 picture on (100.5, 50): the box runs from 80 to 120 and 39 to 60.
    for (CInsect* insect : insects) {
        // The odd height and the half pixel show the rounding: 100.5 - 20 = 80.5 gives 80 and 50 -
        // 10.5 = 39.5 gives 39. The right and bottom edges, 120 and 60, no longer belong to the
        // box.
        insect->SetSourceRect(0, 0, 40, 21);
        insect->GetSprite()->x = 100.5f;
        insect->GetSprite()->y = 50;
    }
    // The second insect is moved away, so that the click at (600, 50) would hit it if more than
    // the first were tested.
    insects[1]->GetSprite()->x = 600;
    struct Case {
        int x, y;
        bool hit;
    } cases[] = {
        {80, 39, true}, {119, 59, true}, {100, 50, true}, {79, 50, false},
        {120, 50, false}, {100, 38, false}, {100, 60, false}, {600, 50, false},
    };
    for (const Case& c : cases) {
        CInsect& first = *insects[0];
        // Set afresh for each click, because a hit changes the timer: it jumps from 0 to the
        // duration of 1, while a miss leaves it at 0.
        first.state = CInsect::Stay;
        first.duration = 1;
        first.stateTimer = 0;
        EXPECT_EQ(visual.Click(c.x, c.y), c.hit) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(first.stateTimer, c.hit ? 1 : 0) << c.x << "," << c.y;
    }
    // A flying insect still takes the click but is not scared.
    insects[0]->state = CInsect::Fly;
    // A value that differs from both 0 and the duration, so any change by the click would show.
    insects[0]->stateTimer = 0.25f;
    EXPECT_TRUE(visual.Click(100, 50));
    EXPECT_FLOAT_EQ(insects[0]->stateTimer, 0.25f);
}

TEST(CInsectVisual, ClickWithoutInsectsIsNotHandled)
{
    TElement e({{"count", "-1"}});
    CInsectVisual butterflies(e.node, "butterfly", 0, 0, 1280, 768);
    EXPECT_FALSE(butterflies.Click(0, 0));
    CInsectVisual other(e.node, "moth", 0, 0, 1280, 768);
    EXPECT_FALSE(other.Click(0, 0));
    // Here the click function is called directly, on an animator that has no models.
    CAnimator empty;
    EXPECT_FALSE(ClickInsect(empty, "dragon", 0, 0));
}

TEST(CInsectVisual, UpdateMovesTheInsectsIntoTheScreen)
{
    TElement e;
    CInsectVisual visual(e.node, "butterfly", 200, 100, 1000, 600);
    // One second in 60 steps; the insect has to have moved right from its start at -100, and may
    // be flying or resting by then.
    for (int step = 0; step < 60; ++step)
        visual.Update(1.0f / 60);
    CInsect* butter = Insects(visual).at(0);
    EXPECT_GT(butter->pos.Get().x, -100);
    EXPECT_EQ(butter->state == CInsect::Fly || butter->state == CInsect::Stay, true);
}
