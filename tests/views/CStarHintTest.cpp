/*
 * Checks two sparkle effects that sit on an entity: one that stops emitting in its first update
 * and one that sparkles for three seconds. Both then wait for their last particles before they are
 * done. RunOut steps an effect to its end for the tests and reports the time that took.
 */
#include <gtest/gtest.h>

#include "scene/effects/CStarHint.h"
#include "tests/views/PuzzleTestSupport.h"

namespace {
// Updates until done or the time runs out; the time taken.
float RunOut(CBaseEffect& effect, float limit = 10, float dt = 0.05f)
{
    float t = 0;
    // A result of `limit` or more means that the effect did not finish, which is why the callers
    // compare the returned time with an upper bound.
    while (!effect.IsDone() && t < limit) {
        effect.Update(dt);
        t += dt;
    }
    return t;
}
} // namespace

TEST(CStarHint, EntityWithoutAPictureIsDoneAtOnce)
{
    TPuzzleRig rig;
    std::vector<std::string> log;
    TLogEntity plain("plain", 0, log);
    CStarHint onPlain(&plain);
    // Having no picture and having no entity at all end alike: done from the start, without an
    // update.
    EXPECT_TRUE(onPlain.IsDone());
    CStarHint onNothing(nullptr);
    EXPECT_TRUE(onNothing.IsDone());
}

TEST(CStarHint, StopsInItsFirstUpdateAndEndsWithItsParticles)
{
    TPuzzleRig rig;
    CView* view = rig.LoadRoom(R"(<ENTITY id="door" defModel="lower"/>)");
    CStarHint star(view->FindEntity("door"));
    EXPECT_TRUE(star.IsKindOf(CScriptEffect::ClassId()));
    ASSERT_FALSE(star.IsDone());
    // Centred on the entity: the layer "lower" is 100 x 100 at (100, 100).
    EXPECT_EQ(star.GetAnimator()->GetVector("pos.h"), TVec2(150, 150));
    star.Update(0.05f);
    EXPECT_EQ(star.GetAnimator()->GetCurrentAnimationName(), "stop");
    EXPECT_TRUE(star.GetAnimator()->HasLiveParticles());
    EXPECT_LT(RunOut(star), 10.0f);
    EXPECT_FALSE(star.GetAnimator()->HasLiveParticles());
}

TEST(CStarMark, SparklesThreeSecondsThenEndsWithItsParticles)
{
    TPuzzleRig rig;
    CView* view = rig.LoadRoom(R"(<ENTITY id="lamp" defModel="lower"/>)");
    CStarMark mark(view->FindEntity("lamp"));
    EXPECT_TRUE(mark.IsKindOf(CScriptEffect::ClassId()));
    // 59 updates of 0.05 s make 2.95 s, one step short of the three seconds, so "start" must still
    // be playing.
    for (int i = 0; i < 59; ++i)
        mark.Update(0.05f);
    EXPECT_EQ(mark.GetAnimator()->GetCurrentAnimationName(), "start");
    // Covers the last step of the sparkle and the time the remaining particles take to die.
    const float rest = RunOut(mark);
    EXPECT_EQ(mark.GetAnimator()->GetCurrentAnimationName(), "stop");
    EXPECT_TRUE(mark.IsDone());
    EXPECT_LT(rest, 5.0f);
}
