/*
 * Steps the dizzy effect by hand and checks when the scene shows, how its copies drift and fade,
 * and which effect ActiveViewEffect names. Tests that read models write the animator file before
 * building the effect. Two times run side by side: the wall clock, replaced by TTestClock, and the
 * seconds passed to Update.
 */
#include <gtest/gtest.h>

#include "animation/CCellSpriteModel.h"
#include "engine/util/Time.h"
#include "tests/views/ViewTestSupport.h"
#include "views/effects/CCameraDizzyEffect.h"

namespace {

// The wall clock of a test, in milliseconds.
struct TTestClock {
    // The lambda keeps this, so the object must not be copied or moved, and the destructor unhooks
    // it before now is gone.
    TTestClock() { SetTimeSourceForTest([this] { return now; }); }
    ~TTestClock() { SetTimeSourceForTest(nullptr); }
    int32_t now = 5000;
};

const char* const kDizzyFile = R"(<ANIMATOR><MODEL type="back_sprite" id="background"/>)"
                               R"(<MODEL type="back_sprite" id="background2"/><MODEL type="back_sprite" id="background3"/></ANIMATOR>)";

}  // namespace

TEST(CCameraDizzyEffect, SlowFramesBringTheSceneBackByTheWallClockBeforeItIsDone)
{
    TSceneRig rig;
    rig.WriteAsset("effects/camera_dizzy_effect.xml", kDizzyFile);
    TTestClock clock;
    CCameraDizzyEffect effect(nullptr, nullptr, 640, 384);
    EXPECT_TRUE(effect.IsKindOf(CViewEffect::ClassId()));
    EXPECT_EQ(ActiveViewEffect, &effect);
    EXPECT_FALSE(effect.IsSceneVisible());
    // Frames of a second each, capped at a tenth by the frame tick.
    for (int frame = 0; frame < 3; ++frame) {
        // Three frames add 3000 ms to the clock but 0.3 s to the updates, so the scene's return
        // must come from the clock.
        clock.now += 1000;
        effect.Update(0.1f);
    }
    EXPECT_TRUE(effect.IsSceneVisible());
    EXPECT_FALSE(effect.IsDone());
    // The clock stands still from here; 24 updates in all make 2.4 s, enough to finish.
    for (int frame = 0; frame < 21; ++frame)
        effect.Update(0.1f);
    EXPECT_TRUE(effect.IsDone());
}

TEST(CCameraDizzyEffect, EachCopyDriftsFromTheCentreAndFadesInOverTheFirstFifthOfItsTrack)
{
    TSceneRig rig;
    rig.WriteAsset("effects/camera_dizzy_effect.xml", kDizzyFile);
    CCameraDizzyEffect effect(nullptr, nullptr, 100, 200);
    effect.Update(0.1f);
    auto model = [&effect](const char* name) { return SafeCast<CBackSpriteAnimModel>(effect.GetAnimator().GetModel(name)); };
    ASSERT_NE(model("background3"), nullptr);
    // 0.1 s into the first track of "background3": a tenth of its curve, half of its fade-in.
    TVec2 expected;
    CubicBezierPoint(expected, {TVec2(640, 384), TVec2(620, 332), TVec2(558, 389), TVec2(604, 411)}, 0.1f);
    EXPECT_EQ(model("background3")->pos.Get(), expected);
    EXPECT_FLOAT_EQ(model("background3")->trans.Get(), 0.2f);
    // "background2" waits for 0.5 s; "background" never moves.
    EXPECT_EQ(model("background2")->pos.Get(), TVec2(100, 200));
    EXPECT_EQ(model("background")->pos.Get(), TVec2(100, 200));
    // Six updates make 0.6 s, 0.1 s past the wait of "background2", hence the same 0.2.
    for (int frame = 0; frame < 5; ++frame)
        effect.Update(0.1f);
    EXPECT_FLOAT_EQ(model("background2")->trans.Get(), 0.2f);
}

TEST(CCameraDizzyEffect, OnlyTheEffectTheGlobalNamesClearsIt)
{
    TSceneRig rig;
    auto first = std::make_unique<CCameraDizzyEffect>(nullptr, nullptr, 0, 0);
    auto second = std::make_unique<CCameraDizzyEffect>(nullptr, nullptr, 0, 0);
    EXPECT_EQ(ActiveViewEffect, second.get());
    // The global already names the newer effect, so the older one must leave it alone when
    // destroyed.
    first.reset();
    EXPECT_EQ(ActiveViewEffect, second.get());
    second.reset();
    EXPECT_EQ(ActiveViewEffect, nullptr);
}
