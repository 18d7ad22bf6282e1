/*
 * Checks an effect that plays a mesh in place of room entities: it hides them and empties the
 * hand, then restores both at its end. A run to the end also executes the script, while destroying
 * the effect early must still restore what it took. The results are read from the hand item and
 * from the "draw" values.
 */
#include <gtest/gtest.h>

#include "tests/scene/AnimTestSupport.h"
#include "tests/views/GameRigs.h"
#include "views/effects/CEntityAnimation.h"

namespace {
// The room with a key caught into the hand and a box left in the view.
struct TStandInRig : TAnimRig {
    TStandInRig()
    {
        LoadRoom(R"(<ENTITY id="key" defModel="piece"/><ENTITY id="box" defModel="lower"/>)");
        quest->CatchObj("key");
    }
    CBaseEntity* Box() { return quest->GetCurrentView()->FindEntity("box"); }
    // Frames of the quest's effects until the list is empty or the time runs out.
    void RunEffects(float seconds)
    {
        // The time limit keeps a mesh that never stops from hanging the test; 3 s allow about 60
        // frames.
        for (float t = 0; t < seconds && !quest->GetEffects().Empty(); t += 0.05f)
            quest->Update(0.05f);
    }
};
// Each run appends an x, so a script run twice would leave "xx" and fail the comparison with "x".
const char* const kScript = "SetValue('box','opened',(GetValue('box','opened') or '')..'x')";
} // namespace

TEST(CEntityAnimation, StandsInForItsEntitiesUntilTheMeshStopsThenGivesThemBackAndRunsTheScriptOnce)
{
    TStandInRig rig;
    ASSERT_NE(rig.quest->GetHandItem(), nullptr);
    // The empty piece and "none" add nothing to the hidden count, and the key is tracked as the
    // hand item, which leaves the box as the 1.
    auto* effect = new CEntityAnimation(rig.quest.get(), "#key;;box;none", "assets/dyn/door.dyn", kScript);
    EXPECT_TRUE(effect->IsKindOf(CScriptEffect::ClassId()));
    rig.quest->AddEffect(effect);
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    EXPECT_TRUE(effect->HoldsHandItem());
    EXPECT_EQ(effect->HiddenCount(), 1u);
    EXPECT_EQ(rig.Box()->GetValue("draw"), "false");
    rig.quest->Update(0.05f);
    EXPECT_FALSE(effect->IsDone());
    rig.RunEffects(3);
    EXPECT_TRUE(rig.quest->GetEffects().Empty());
    EXPECT_EQ(rig.Box()->GetValue("draw"), "true");
    ASSERT_NE(rig.quest->GetHandItem(), nullptr);
    EXPECT_EQ(rig.quest->GetHandItem()->GetId(), "key");
    EXPECT_EQ(rig.quest->GetHandItem()->GetValue("draw"), "true");
    EXPECT_EQ(rig.Box()->GetValue("opened"), "x");
}

TEST(CEntityAnimation, CutShortItStillGivesBackWhatItHidWithoutTheScript)
{
    TStandInRig rig;
    {
        // Construction alone empties the hand; this effect is never added to the quest or updated,
        // so its destructor at the end of the block has to return the key.
        CEntityAnimation effect(rig.quest.get(), ";key;box", "assets/dyn/door.dyn", kScript);
        EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
        // A hidden entity deleted meanwhile is skipped.
        rig.quest->DeleteObj("box");
        rig.quest->GetCurrentView()->Update(0);
    }
    ASSERT_NE(rig.quest->GetHandItem(), nullptr);
    EXPECT_EQ(rig.quest->GetHandItem()->GetValue("draw"), "true");
}
