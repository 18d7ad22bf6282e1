/*
 * Tests the glow shown over an entity's area. The effect places its sprite on the layer named
 * "shine" plus the area name, and Show and Hide fade it in and out as time advances. The tests
 * load a room with one door, build the effect on it and read the glow's strength and place from
 * the effect's animator.
 */
#include <gtest/gtest.h>

#include "animation/CSpriteAnimModel.h"
#include "scene/effects/CLightenEffect.h"
#include "tests/views/PuzzleTestSupport.h"

namespace {
// The strength of the glow: 0 when hidden, 1 when fully shown.
float Trans(CLightenEffect& shine) { return shine.GetAnimator()->GetFloat("trans.h"); }
} // namespace

TEST(CLightenEffect, SitsOnTheShineLayerOfItsAreaAndFadesFromWhereItStands)
{
    TPuzzleRig rig;
    CView* view = rig.LoadRoom(R"(<ENTITY id="door" defModel="lower"/>)");
    CLightenEffect shine(view->FindEntity("door"));
    EXPECT_TRUE(shine.IsKindOf(CScriptEffect::ClassId()));
    // With no "area" value set, the entity's id serves as the area name; the last test sets one
    // and then empties it to get the id back.
    EXPECT_EQ(shine.GetAreaName(), "door");
    // The layer "shinedoor" is 20 x 20 at (0, 0).
    EXPECT_EQ(shine.GetAnimator()->GetVector("pos.h"), TVec2(10, 10));
    EXPECT_EQ(shine.GetAnimator()->GetVector("entity.pos"), TVec2(10, 10));

    shine.Show();
    Advance(shine, 0.15f);
    // About 0.15 / 0.35 = 0.43 of the full glow.
    const float part = Trans(shine);
    EXPECT_GT(part, 0.3f);
    EXPECT_LT(part, 0.6f);
    shine.Hide();
    // A partial fade-out takes its share of 0.35 s.
    Advance(shine, part * CLightenEffect::kFadeSeconds + 0.05f);
    EXPECT_NEAR(Trans(shine), 0.0f, 0.01f);
    // A hidden glow is not finished: the effect stays and can be shown again.
    EXPECT_FALSE(shine.IsDone());
}

TEST(CLightenEffect, HoveringAgainWhileShownDoesNotRestartTheGlow)
{
    TPuzzleRig rig;
    CView* view = rig.LoadRoom(R"(<ENTITY id="door" defModel="lower"/>)");
    CBaseEntity* door = view->FindEntity("door");
    CLightenEffect shine(door);
    shine.Show();
    Advance(shine, 0.2f);
    const float before = Trans(shine);
    shine.Show();
    EXPECT_EQ(door->GetValue("show"), "true");
    shine.Update(0);
    EXPECT_NEAR(Trans(shine), before, 0.01f);
    // The two steps make 0.4 s, past the 0.35 s of a full fade. Had the second Show restarted it,
    // the glow would be only about 0.57 here.
    Advance(shine, 0.2f);
    EXPECT_NEAR(Trans(shine), 1.0f, 0.01f);
    EXPECT_EQ(rig.Count("effect CLightenEffect shows door"), 1);
}

TEST(CLightenEffect, AreaWithoutAShineLayerShowsNoGlowButIsRemembered)
{
    TPuzzleRig rig;
    CView* view = rig.LoadRoom(R"(<ENTITY id="door" defModel="lower"/>)");
    CBaseEntity* door = view->FindEntity("door");
    door->SetValue("area", "attic");
    CLightenEffect shine(door);
    EXPECT_EQ(shine.GetAreaName(), "attic");
    auto* sprite = SafeCast<CSpriteAnimModel>(shine.GetAnimator()->GetModel("entity"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->GetTexture().IsValid());
    // Its area changes back: the glow moves onto the layer.
    door->SetValue("area", "");
    // A changed area value takes effect when BindArea reads it again.
    shine.BindArea();
    EXPECT_EQ(shine.GetAreaName(), "door");
    EXPECT_EQ(shine.GetAnimator()->GetVector("pos.h"), TVec2(10, 10));
}
