#include <gtest/gtest.h>

#include "tests/views/PuzzleTestSupport.h"
#include "views/effects/CQuestHintEffect.h"

TEST(CQuestHintEffect, BurstsAtItsPointAndEndsWithItsParticlesAndReplays)
{
    TPuzzleRig rig;
    CQuestHintEffect marker(300, 200);
    EXPECT_TRUE(marker.IsKindOf(CQuestHintEffect::ClassId()));
    EXPECT_TRUE(marker.IsKindOf(CBaseEffect::ClassId()));
    CAnimator& animator = *marker.GetAnimator();
    EXPECT_EQ(animator.GetVector("pos.h"), TVec2(300, 200));
    EXPECT_EQ(animator.GetCurrentAnimationName(), "go");
    // Not done before "go" has begun, although no particle lives yet.
    EXPECT_FALSE(marker.IsDone());
    marker.Update(0.05f);
    EXPECT_TRUE(animator.HasLiveParticles());
    float t = 0.05f;
    while (!marker.IsDone() && t < 5) {
        marker.Update(0.05f);
        t += 0.05f;
    }
    EXPECT_TRUE(marker.IsDone());
    EXPECT_GT(t, 0.5f);
    // "go" raises the emission again; the sparks follow in the next frame.
    marker.Replay();
    marker.Update(0.05f);
    marker.Update(0.05f);
    EXPECT_TRUE(animator.HasLiveParticles());
}
