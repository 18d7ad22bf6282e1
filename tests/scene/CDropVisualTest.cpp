/*
 * Checks that a falling drop is placed and turned to fit the rectangle it is given. The effect
 * file is written first, because the visual's constructor loads it; the test then reads the
 * model's start, the end key of its path and its position half way down.
 */
#include <gtest/gtest.h>

#include "animation/CAnimFunction.h"
#include "animation/CAnimModel.h"
#include "animation/CAnimator.h"
#include "scene/entities/CDropVisual.h"
#include "tests/scene/SceneTestSupport.h"

namespace {
// Both points of the path are zero here: the visual puts in the rectangle's corners. The path
// lasts one second.
const char* const kDrop = R"(<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="sprite" id="drop"/>
  <ANIMATION name="drop"><EVENT id="go" t="0"><SET_ANIMATION anim="fall"/></EVENT></ANIMATION>
  <ANIMATION name="fall">
    <FUNC type="2d" name="drop" handle="drop.pos" linear="true"><POINT t="0" x="0" y="0"/><POINT t="1" x="0" y="0"/></FUNC>
  </ANIMATION>
</ANIMATOR>
)";
} // namespace

TEST(CDropVisual, DropSlidesAlongTheRectanglesDiagonalTurnedAlongIt)
{
    TSceneRig rig;
    rig.WriteAsset("effects/drop.xml", kDrop);
    // The angle is that of the diagonal: 100 across and 100 down gives a quarter of pi, straight
    // down gives half of pi, and an empty rectangle gives 0.
    const struct {
        int left, top, right, bottom;
        float angle;
    } cases[] = {{100, 50, 200, 150, kPi / 4}, {100, 50, 100, 250, kPi / 2}, {100, 50, 100, 50, 0},
                 {100, 50, 300, 50, 0}};
    for (const auto& c : cases) {
        CDropVisual visual(c.left, c.top, c.right, c.bottom);
        CAnimator& animator = *visual.GetAnimator();
        auto* drop = SafeCast<CSpriteTransformModel>(animator.GetModel("drop"));
        ASSERT_NE(drop, nullptr);
        EXPECT_NEAR(drop->angle.Get(), c.angle, 1e-5) << c.right << "," << c.bottom;
        EXPECT_EQ(drop->pos.Get(), TVec2(c.left, c.top));
        // "drop" starts, and its event at 0 hands over to "fall".
        EXPECT_EQ(animator.GetCurrentAnimationName(), "fall");
        auto* path = SafeCast<CAnimFunction2D>(animator.GetAnimation("fall")->FindFunction("drop"));
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->spline.keys[1].value, TVec2(c.right, c.bottom));
        // Half way down the fall.
        visual.Update(0.01f);
        visual.Update(0.5f);
        const TVec2 at = drop->pos.Get();
        EXPECT_NEAR(at.x, (c.left + c.right) / 2.0f, 2) << c.right << "," << c.bottom;
        EXPECT_NEAR(at.y, (c.top + c.bottom) / 2.0f, 2) << c.right << "," << c.bottom;
    }
}
