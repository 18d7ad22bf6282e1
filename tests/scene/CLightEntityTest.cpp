/*
 * Loads a room with one light over a layer and checks when it glows. Hover events switch the light
 * on or off, updates then move the glow level, and the active attribute decides whether hovering
 * lights it at all. Each test therefore hovers first and updates afterwards before it reads the
 * level.
 */
#include <gtest/gtest.h>

#include "animation/CHighlight.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/data/TXmlNode.h"
#include "scene/entities/CLightEntity.h"
#include "scene/entities/CVisual.h"
#include "tests/scene/SceneRigs.h"
#include "tests/scene/SceneTestSupport.h"

namespace {
// Lights over the layer "lower" (canvas 100..199 × 100..199).
class CLightEntityTest : public ::testing::Test {
protected:
    CLightEntity* Light(const std::string& attributes)
    {
        view = rig.LoadRoom("<ENLIGHT id=\"lamp\" defModel=\"lower\" " + attributes + "/>");
        return SafeCast<CLightEntity>(view->FindEntity("lamp"));
    }
    TRoomRig rig;
    // Null until Light has loaded a room; each call of Light sets it again.
    CView* view = nullptr;
};
} // namespace

TEST_F(CLightEntityTest, GlowIsTheSpritesOwnAndFollowsTheMouseWhenActive)
{
    CLightEntity* lamp = Light("active=\"true\"");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->GetKind(), "ENLIGHT");
    EXPECT_TRUE(lamp->isActive);
    CHighlight* glow = lamp->GetHighlight();
    auto* sprite = SafeCast<CSpriteAnimModel>(lamp->GetVisual()->GetAnimator()->GetModel("entity"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetHighlight(), glow);
    // The sprite gave the glow its quad once; the light adds nothing of its own.
    EXPECT_EQ(glow->items.size(), 1u);
    // The last two numbers decide: (150, 150) lies on the layer, while (300, 300) below lies
    // outside it and ends the hover.
    EXPECT_TRUE(lamp->OnHover(0, 0, 150, 150));
    EXPECT_TRUE(lamp->lit);
    lamp->Update(1);
    // One second raises the glow by half.
    EXPECT_FLOAT_EQ(glow->glowLevel, 0.5f);
    EXPECT_FALSE(lamp->OnHover(150, 150, 300, 300));
    EXPECT_FALSE(lamp->lit);
    EXPECT_TRUE(glow->fadingOut);
}

TEST_F(CLightEntityTest, InactiveLightReportsHoverWithoutGlow)
{
    // Neither a missing attribute nor "yes" makes the light active.
    for (const char* attributes : {"", "active=\"yes\""}) {
        CLightEntity* lamp = Light(attributes);
        ASSERT_NE(lamp, nullptr);
        EXPECT_TRUE(lamp->OnHover(0, 0, 150, 150)) << attributes;
        // The hover is still recorded; only the glow is held back.
        EXPECT_TRUE(lamp->hover);
        EXPECT_FALSE(lamp->lit);
        lamp->Update(1);
        EXPECT_EQ(lamp->GetHighlight()->glowLevel, 0) << attributes;
    }
}

TEST_F(CLightEntityTest, ActiveFalseFadesAtOnceOtherValuesKeepTheGlow)
{
    CLightEntity* lamp = Light("active=\"true\"");
    ASSERT_NE(lamp, nullptr);
    lamp->OnHover(0, 0, 150, 150);
    lamp->Update(1);
    // Anything but "false" leaves the current glow until the mouse leaves.
    lamp->SetValue("active", "");
    EXPECT_FALSE(lamp->isActive);
    EXPECT_TRUE(lamp->lit);
    EXPECT_FALSE(lamp->GetHighlight()->fadingOut);
    // Made active again first, so that "false" is tested as a change from the active state.
    lamp->SetValue("active", "true");
    lamp->SetValue("active", "false");
    EXPECT_FALSE(lamp->lit);
    EXPECT_TRUE(lamp->GetHighlight()->fadingOut);
    // One second is enough to bring the level of 0.5 back to 0.
    lamp->Update(1);
    EXPECT_EQ(lamp->GetHighlight()->glowLevel, 0);
}
