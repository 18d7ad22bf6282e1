#include <gtest/gtest.h>

#include "animation/CAnimFunction.h"
#include "tests/quest/PanelTestSupport.h"
#include "views/effects/CItemHint.h"
#include "views/effects/CMiniHint.h"

namespace {

// The bubbles of the quest's effect list that are not done yet.
std::vector<CItemHint*> ShownHints(CQuest& quest)
{
    std::vector<CItemHint*> shown;
    for (int i = 0; i < quest.GetEffects().Count(); ++i)
        if (auto* hint = SafeCast<CItemHint>(quest.GetEffects().At(i)); hint && !hint->IsDone())
            shown.push_back(hint);
    return shown;
}

float SecondKeyTime(CEntityPlace& place, const char* animation)
{
    auto* go = SafeCast<CAnimFunction1D>(place.GetAnimator()->GetAnimation(animation)->FindFunction("go"));
    return go->spline.keys[1].t;
}

} // namespace

TEST(CEntityPlace, ThePlaceFitsTheItemToTheStripHeightInASquareCell)
{
    TPanelRig rig;
    rig.Add("key");
    rig.Add("lamp");
    CEntityPlace* key = rig.Place("key");
    CEntityPlace* lamp = rig.Place("lamp");
    ASSERT_NE(key, nullptr);
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE(key->IsKindOf(IPanelTask::ClassId()));
    // 110 × 50 into a height of 65: the cell is as wide as the icon, 65 by 29.5.
    EXPECT_NEAR(key->GetScale(), 65.0 / 110, 1e-6);
    EXPECT_FLOAT_EQ(key->GetWidth(), 65);
    EXPECT_FLOAT_EQ(key->GetSize().x, 75);
    EXPECT_EQ(key->GetPosition(), TPoint(75, 62));
    // 70 × 100: 45.5 by 65, raised to a square.
    EXPECT_FLOAT_EQ(lamp->GetWidth(), 65);
    EXPECT_EQ(lamp->GetPosition(), TPoint(150, 45));
    EXPECT_TRUE(key->HitTest(75, 62) && key->HitTest(140, 91));
    EXPECT_FALSE(key->HitTest(141, 70));
}

TEST(CEntityPlace, HoverGrowsTo1_3In0_2sAndShrinksBackAtTheSameRate)
{
    TPanelRig rig;
    rig.Add("coin");
    CEntityPlace* coin = rig.Place("coin");
    rig.MoveMouse(100, 70);
    EXPECT_FLOAT_EQ(SecondKeyTime(*coin, "on"), 0.2f);
    rig.Frames(0.1f);
    EXPECT_NEAR(coin->GetHoverMultiplier(), 1.15f, 0.02f);
    rig.Frames(0.12f);
    EXPECT_FLOAT_EQ(coin->GetHoverMultiplier(), 1.3f);

    rig.MoveMouse(400, 70);  // away: 0.3 s back from full size
    EXPECT_NEAR(SecondKeyTime(*coin, "off"), 0.3f, 1e-5);
    rig.Frames(0.14f);
    const float halfWay = coin->GetHoverMultiplier();
    ASSERT_GT(halfWay, 1.05f);
    ASSERT_LT(halfWay, 1.25f);
    // Back on it half-way: growing the rest takes proportionally less.
    rig.MoveMouse(100, 70);
    EXPECT_NEAR(SecondKeyTime(*coin, "on"), 0.2f - (halfWay - 1), 1e-5);
    rig.Frames(0.25f);
    EXPECT_FLOAT_EQ(coin->GetHoverMultiplier(), 1.3f);
}

TEST(CEntityPlace, AHoverKeyTimeStaysAfterTheFirstKey)
{
    TPanelRig rig;
    rig.Add("coin");
    CEntityPlace* coin = rig.Place("coin");
    // Leaving from rest would give a shrink of s - 1 = 0 seconds.
    rig.MoveMouse(400, 70);
    EXPECT_GT(SecondKeyTime(*coin, "off"), 0);
    rig.MoveMouse(100, 70);
    rig.Frames(0.3f);
    rig.MoveMouse(400, 70);
    rig.Frames(0.02f);
    // Back just after the shrink began (above 1.2): 0.2 - (s - 1) would not be after 0.
    ASSERT_GT(coin->GetHoverMultiplier(), 1.2f);
    rig.MoveMouse(100, 70);
    EXPECT_GT(SecondKeyTime(*coin, "on"), 0);
    rig.Frames(0.1f);
    EXPECT_FLOAT_EQ(coin->GetHoverMultiplier(), 1.3f);
}

TEST(CEntityPlace, TheBubbleShowsAfterTheMouseRestsAndEndsWhenItLeaves)
{
    struct SCase {
        const char* id;
        const char* panelStr;
        const char* shown;
    };
    for (const SCase& c : {SCase{"key", "item_key", "item_key"}, SCase{"coin", "", "coin"}}) {
        TPanelRig rig;
        rig.Add(c.id, {{"panel_str", c.panelStr}});
        rig.MoveMouse(100, 70);
        rig.Frames(0.2f);
        rig.MoveMouse(101, 70);  // moved: the clock starts again
        rig.Frames(0.2f);
        EXPECT_TRUE(ShownHints(*rig.quest).empty());
        rig.Frames(0.12f);
        std::vector<CItemHint*> hints = ShownHints(*rig.quest);
        ASSERT_EQ(hints.size(), 1u) << c.id;
        // No string table here: the bubble shows the text itself.
        EXPECT_EQ(rig.Place(c.id)->GetHintText(), c.shown);
        EXPECT_EQ(rig.Place(c.id)->GetHint(), hints[0]);
        rig.Frames(1.0f);
        EXPECT_EQ(ShownHints(*rig.quest).size(), 1u);  // one bubble while the mouse rests

        MousePos = TPanelRig::Canvas(400, 70);  // away, without a move event
        rig.Frames(0.02f);
        EXPECT_TRUE(ShownHints(*rig.quest).empty());
    }
}

TEST(CEntityPlace, NoBubbleWhileAPuzzleHintShows)
{
    TPanelRig rig;
    rig.Add("key");
    {
        CMiniHint rules("rules");
        rig.MoveMouse(100, 70);
        rig.Frames(1.0f);
        EXPECT_TRUE(ShownHints(*rig.quest).empty());
    }
    EXPECT_EQ(CurrentMiniHint, nullptr);
    rig.MoveMouse(100, 71);
    rig.Frames(0.32f);
    EXPECT_EQ(ShownHints(*rig.quest).size(), 1u);
}

TEST(CEntityPlace, ARemovedPlaceEndsItsBubble)
{
    TPanelRig rig;
    rig.Add("key");
    rig.MoveMouse(100, 70);
    rig.Frames(0.32f);
    ASSERT_EQ(ShownHints(*rig.quest).size(), 1u);
    std::unique_ptr<CEntity> removed;
    EXPECT_TRUE(rig.area->RemoveItem("key", &removed));
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->GetId(), "key");
    EXPECT_TRUE(ShownHints(*rig.quest).empty());
    EXPECT_FALSE(rig.area->RemoveItem("key", nullptr));
}
