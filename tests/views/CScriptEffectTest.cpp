/*
 * Plays short animations from a small animator file and checks when the effect around them reports
 * that it is done. The table covers an animation that ends, one that runs on and a name the file
 * does not have.
 */
#include <gtest/gtest.h>

#include "tests/views/HogTestSupport.h"
#include "scene/effects/CScriptEffect.h"

TEST(CScriptEffect, DoneWhenItsAnimationStopsAndNeverWithoutOne)
{
    THogRig rig;
    rig.WriteAsset("effects/pulse.xml", R"(<ANIMATOR><MODEL type="sprite" id="s" texture="dot"/>
        <ANIMATION name="bound" active_func="f"><FUNC type="1d" name="f" handle="s.trans" linear="true">
          <POINT t="0" val="0"/><POINT t="0.2" val="1"/></FUNC></ANIMATION>
        <ANIMATION name="free"><FUNC type="1d" name="g" handle="s.trans" linear="true">
          <POINT t="0" val="0"/><POINT t="0.2" val="1"/></FUNC></ANIMATION></ANIMATOR>)");
    // "free" has no active function: it plays until something stops it.
    const struct {
        const char* animation;
        bool doneAfter;
    } cases[] = {{"bound", true}, {"free", false}, {"missing", false}};
    for (const auto& c : cases) {
        CScriptEffect effect("effects/pulse.xml", c.animation);
        effect.Update(0.1f);
        EXPECT_FALSE(effect.IsDone()) << c.animation;
        // Together with the first update this makes 0.6 s, three times the 0.2 s of the curves;
        // the check before it falls at 0.1 s, halfway through.
        for (int i = 0; i < 5; ++i)
            effect.Update(0.1f);
        EXPECT_EQ(effect.IsDone(), c.doneAfter) << c.animation;
    }
    // Waiting for particles: an animator without any is done at once.
    CScriptEffect waiting("effects/pulse.xml", "bound");
    // Only 0.01 s of the 0.2 s animation passes, so the effect is done for lack of particles and
    // not because the animation has ended.
    waiting.waitForParticles = true;
    waiting.Update(0.01f);
    EXPECT_TRUE(waiting.IsDone());
}
