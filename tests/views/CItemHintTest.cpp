/*
 * Checks that an item hint shows the localised text of its key, or the key itself when the strings
 * hold none, at the given point, and that updates alone leave it running.
 */
#include <gtest/gtest.h>

#include "tests/views/PuzzleTestSupport.h"
#include "views/effects/CItemHint.h"

TEST(CItemHint, ShowsTheLocalisedTextOrTheKeyItselfOverThePoint)
{
    TPuzzleRig rig;
    TTestStrings strings({{"key_name", "Brass key"}});
    CItemHint known("key_name", 300, 200);
    EXPECT_TRUE(rig.Logged("effect CItemHint shows Brass key"));
    CItemHint unknown("no_such_item", 300, 200);
    EXPECT_TRUE(rig.Logged("effect CItemHint shows no_such_item"));
    EXPECT_EQ(unknown.GetAnimator().GetCurrentAnimationName(), "show");
    EXPECT_EQ(unknown.GetAnimator().GetFloat("bubble_text.pos.x"), 300.0f);
    // Never done by itself: the inventory place ends it.
    for (int i = 0; i < 100; ++i)
        unknown.Update(0.1f);
    EXPECT_FALSE(unknown.IsDone());
}
