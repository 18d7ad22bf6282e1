/*
 * Follows a shine effect on an entity from its start, through the time the "lupa" cursor is shown,
 * to its end after the cursor changes. The loop runs the same course for both ways of emitting:
 * from the entity's rectangle and from its texture.
 */
#include <gtest/gtest.h>

#include "engine/window/TCursorManager.h"
#include "scene/particles/CParticleGizmo.h"
#include "tests/views/PuzzleTestSupport.h"
#include "views/effects/CShineEffect.h"

// The entity stands on the layer "lower": 100 x 100 at (100, 100).
TEST(CShineEffect, ShinesWhileTheMagnifierIsShownThenEndsWithItsParticles)
{
    for (const bool area : {false, true}) {
        TPuzzleRig rig;
        TTestCursors cursors(rig);
        CView* view = rig.LoadRoom(R"(<ENTITY id="lamp" defModel="lower"/>)");
        CursorManager->SetCursorMode("lupa");
        CShineEffect shine(area, view->FindEntity("lamp"));
        EXPECT_TRUE(shine.IsKindOf(CScriptEffect::ClassId())) << area;
        CAnimator& animator = *shine.GetAnimator();
        if (area) {
            // The emitting rectangle is the entity's own box: from (100, 100) to 100 + 100 = 200
            // on both axes.
            EXPECT_EQ(animator.GetVector("part.src.top_left"), TVec2(100, 100));
            EXPECT_EQ(animator.GetVector("part.src.bot_right"), TVec2(200, 200));
        } else {
            auto* source = SafeCast<CParticleGizmoTexture>(animator.GetHandle("part.src"));
            ASSERT_NE(source, nullptr);
            EXPECT_EQ(source->texture.GetName(), view->FindEntity("lamp")->GetVisual()->GetEntityTexture()->GetName());
            // A texture source is placed by its middle: 100 + 100 / 2 = 150.
            EXPECT_EQ(animator.GetVector("pos.h"), TVec2(150, 150));
        }
        // Three seconds of updates, to show that time alone does not end the effect while the
        // cursor mode stays.
        for (int i = 0; i < 60; ++i)
            shine.Update(0.05f);
        EXPECT_EQ(animator.GetCurrentAnimationName(), "start") << area;
        EXPECT_FALSE(shine.IsDone()) << area;
        // The magnifier gone: "stop", and done once the last particle has died.
        CursorManager->SetCursorMode("default");
        shine.Update(0.05f);
        EXPECT_EQ(animator.GetCurrentAnimationName(), "stop") << area;
        EXPECT_TRUE(animator.HasLiveParticles()) << area;
        float t = 0;
        // The limit of 5 s keeps the test from hanging if the effect does not end; the IsDone
        // check below then fails.
        while (!shine.IsDone() && t < 5) {
            shine.Update(0.05f);
            t += 0.05f;
        }
        EXPECT_TRUE(shine.IsDone()) << area;
        EXPECT_FALSE(animator.HasLiveParticles()) << area;
    }
}
