/*
 * Loads a leaf particle system through the visual and checks that the layer's rectangle decides
 * where the leaves start and end. The layer is split into a top and a bottom band, the visual
 * writes these over the source and destination of the description, and the particles are then
 * watched for a second.
 */
#include <gtest/gtest.h>

#include "animation/CAnimator.h"
#include "engine/data/TXmlNode.h"
#include "scene/SceneModels.h"
#include "scene/entities/CLeafVisual.h"
#include "scene/particles/CParticle.h"
#include "scene/particles/CParticleGizmo.h"
#include "scene/particles/CParticleSystem.h"
#include "tests/scene/SceneTestSupport.h"

namespace {
const char* const kLeafs = R"(<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="part_system" id="leafs">
    <EMITTER type="simple" count="6" delay="0.1" once="false">
      <SOURCE type="rect" left="0" top="0" right="100" bottom="10"/>
      <DEST type="rect" left="0" top="90" right="100" bottom="100"/>
      <CREATOR><LIFETIME val="6" dif="0"/><VEL val="40" dif="10"/></CREATOR>
    </EMITTER>
    <PARTICLE geometry="sprite" texture="leaf"/>
  </MODEL>
</ANIMATOR>
)";
} // namespace

TEST(CLeafVisual, LeavesFallFromTheLayersTopStripTowardsItsBottomStrip)
{
    TSceneRig rig;
    InstallSceneModels();
    rig.WriteAsset("effects/leafs.xml", kLeafs);
    TXmlNode element("LEAFS");
    element.AddAttribute("id", "oak");
    element.AddAttribute("vel", "25");
    element.Flush();
    TLayerItem layer("oak", 3, 900, 40, 1260, 460);
    TRect top, bottom;
    LeafBands(layer, top, bottom);
    // Each band is 36 high, a tenth of the layer's width of 360 and not of its height of 420.
    EXPECT_EQ(top, TRect(900, 40, 1260, 76));
    EXPECT_EQ(bottom, TRect(900, 424, 1260, 460));
    CLeafVisual visual(element, top, bottom);
    CAnimator& animator = *visual.GetAnimator();
    // The description has (0, 0) here, so this value comes from the band.
    EXPECT_EQ(animator.GetVector("leafs.src.top_left"), TVec2(900, 40));
    EXPECT_EQ(animator.GetVector("leafs.dest.bot_right"), TVec2(1260, 460));
    auto* leafs = SafeCast<CParticleSystem>(animator.GetModel("leafs"));
    ASSERT_NE(leafs, nullptr);
    // Ten updates make one second, well within the lifetime of 6, so no leaf has run out.
    for (int i = 0; i < 10; ++i)
        visual.Update(0.1f);
    ASSERT_FALSE(leafs->GetParticles().empty());
    for (const auto& leaf : leafs->GetParticles()) {
        EXPECT_GE(leaf->x, 890);
        EXPECT_LE(leaf->x, 1270);
        EXPECT_GE(leaf->y, 30);
    }
}
