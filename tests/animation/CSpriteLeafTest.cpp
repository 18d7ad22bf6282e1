/*
 * Checks that a leaf model turns its arg into an angle of sin(arg) degrees, stored in radians, and
 * that its sprite still shows the angle of the update before.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "animation/CAnimator.h"
#include "animation/CSpriteLeaf.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"

TEST(CSpriteLeaf, RocksBySineOfPhaseDegreesOneFrameBehind)
{
    CAnimator animator;
    CHandle* made = CAnimator::CreateModel("leaf", "leaf", animator);
    ASSERT_NE(made, nullptr);
    animator.AddModelBack(made);
    auto* leaf = SafeCast<CSpriteAnimModel>(made);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(animator.GetHandle("leaf.arg"), &static_cast<CSpriteLeaf*>(leaf)->arg);
    const float phases[] = {kPi / 2, 3 * kPi / 2, 0.3f};
    // The sprite's first angle is 0, which sin(0) matches.
    float previous = 0;
    for (float phase : phases) {
        static_cast<CSpriteLeaf*>(leaf)->arg.Set(phase);
        animator.UpdateModels(0.016f);
        // At phase π/2 the sine is 1, so the angle is one degree, about 0.01745 radians.
        EXPECT_NEAR(leaf->angle.Get(), std::sin(phase) * kPi / 180, 1e-7);
        EXPECT_NEAR(leaf->GetSprite()->angle, std::sin(previous) * kPi / 180, 1e-7) << phase;
        previous = phase;
    }
}
