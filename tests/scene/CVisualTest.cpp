#include <gtest/gtest.h>

#include "animation/CSpriteAnimModel.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TSprite.h"
#include "scene/SceneModels.h"
#include "scene/entities/CVisual.h"
#include "scene/particles/CParticleGizmo.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

// An animator file with the sprite "entity", a shared position "pos" and an animation "idle".
const char* kAnimator = R"(<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="v2_comm_handle" id="pos" x="0" y="0"/>
  <MODEL type="sprite" id="entity"/>
  <ANIMATION name="idle" active_func="fade">
    <FUNC type="1d" name="fade" handle="entity.trans" linear="true">
      <POINT t="0" val="1"/>
      <POINT t="1" val="0.5"/>
    </FUNC>
  </ANIMATION>
</ANIMATOR>
)";

class CVisualTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // "piece" is 100 x 50 at (200, 100): transparent left half, opaque right
        // half, and two test texels of alpha 30 and 31 at (60, 10) and (61, 10).
        picture = rig.WritePictureFolder("pics", {{"piece", 200, 100, 100, 50, [](int x, int y) {
                                                        if (y == 10 && (x == 60 || x == 61))
                                                            return uint8_t(x == 60 ? 30 : 31);
                                                        return uint8_t(x < 50 ? 0 : 255);
                                                    }}});
        ASSERT_NE(picture, nullptr);
        rig.WriteAsset("anim/a.xml", kAnimator);
    }

    // A visual over the picture showing "piece" on its layer.
    void Bind(CVisual& visual)
    {
        visual.SetLayers(picture);
        visual.ResetAnimator();
        BindVisualToLayer("pics!piece", "piece", picture, &visual);
    }

    TSceneRig rig;
    TLayeredImage* picture = nullptr;
};

}  // namespace

TEST(CVisual, ClassTestsFollowTheChain)
{
    CVisual v;
    EXPECT_TRUE(v.IsKindOf(CVisual::ClassId()));
    EXPECT_TRUE(v.IsKindOf(IVisual::ClassId()));
    EXPECT_EQ(SafeCast<CVisual>(static_cast<IVisual*>(&v)), &v);
}

TEST(CVisual, CachesAreSetOnceAndPositionFollowsTheLastOfPosHAndEntityPos)
{
    CVisual v;
    EXPECT_EQ(v.GetVector("missing"), TVec2());
    EXPECT_EQ(v.GetFloat("missing"), 0.0f);
    EXPECT_EQ(v.GetCachedPos(), nullptr);

    v.SetVector("size", 10, 20);
    const TVec2* size = v.GetCachedSize();
    v.SetVector("size", 30, 40);
    EXPECT_EQ(v.GetCachedSize(), size);
    EXPECT_EQ(*size, TVec2(30, 40));

    v.SetVector("entity.center", 1, 2);
    v.SetVector("glow.center", 5, 6);  // a second "center" does not replace the first
    EXPECT_EQ(*v.GetCachedCenter(), TVec2(1, 2));

    v.SetVector("pos.h", 7, 8);
    EXPECT_EQ(*v.GetCachedPos(), TVec2(7, 8));
    v.SetVector("entity.pos", 9, 10);
    EXPECT_EQ(*v.GetCachedPos(), TVec2(9, 10));
    v.SetVector("pos.h", 11, 12);  // not new, still the last one set
    EXPECT_EQ(*v.GetCachedPos(), TVec2(11, 12));
    EXPECT_TRUE(v.HasAttribute("glow.center"));
    EXPECT_FALSE(v.HasAttribute("pos"));
}

TEST_F(CVisualTest, LayerBindingGivesTextureSizePositionAndLevel)
{
    CVisual v;
    Bind(v);
    ASSERT_NE(v.GetEntityTexture(), nullptr);
    EXPECT_EQ(v.GetEntityTexture()->GetName(), "pics!piece");
    EXPECT_EQ(v.GetVector("size"), TVec2(100, 50));
    EXPECT_EQ(v.GetPos(), TPoint(250, 125));
    EXPECT_EQ(v.level, 0);
    EXPECT_EQ(v.GetBounds(), TRect(200, 100, 300, 150));
    auto* sprite = SafeCast<CSpriteAnimModel>(v.GetHandle("entity"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->GetTexture());
    EXPECT_EQ(sprite->GetWidth(), 100);

    // A region the picture lacks leaves the visual as it was.
    testing::internal::CaptureStderr();
    BindVisualToLayer("pics!none", "none", picture, &v);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(v.GetEntityTexture()->GetName(), "pics!piece");
}

TEST_F(CVisualTest, PixelAndAlphaTestsReadTheEntityTexture)
{
    CVisual v;
    Bind(v);
    // Box: left and top edges inside, right and bottom outside.
    EXPECT_TRUE(v.HitTestBox({200, 100}));
    EXPECT_FALSE(v.HitTestBox({300, 120}));
    EXPECT_FALSE(v.HitTestBox({250, 150}));
    EXPECT_FALSE(v.HitTestPixel({210, 110}));  // transparent half
    EXPECT_TRUE(v.HitTestPixel({280, 110}));
    EXPECT_FALSE(v.HitTestAlpha({260, 110}, 30));  // alpha 30 is not above 30
    EXPECT_TRUE(v.HitTestAlpha({261, 110}, 30));
    EXPECT_TRUE(v.HitTestSprite({210, 110}));  // the quad alone

    // Without the entity texture the pixel tests are box tests.
    v.SetTextureRegion(nullptr, "", "entity");
    EXPECT_EQ(v.GetEntityTexture(), nullptr);
    EXPECT_TRUE(v.HitTestPixel({210, 110}));
    EXPECT_FALSE(SafeCast<CSpriteAnimModel>(v.GetHandle("entity"))->GetTexture());
}

// The sprite test keeps the model it found: it finds the model of the name
// again when that one leaves, or when a new animator (whose list may count
// as many changes as the old one's) takes the old one's place.
TEST_F(CVisualTest, SpriteTestFollowsTheModelOfTheNameAsTheAnimatorChanges)
{
    CVisual v;
    Bind(v);
    const TPoint inside(210, 110);
    EXPECT_TRUE(v.HitTestSprite(inside));
    v.GetAnimator()->RemoveModel("entity", true);
    EXPECT_FALSE(v.HitTestSprite(inside));
    v.GetAnimator()->AddModelBack(new CSpriteAnimModel(v.GetAnimator(), "entity", true, false));
    EXPECT_FALSE(v.HitTestSprite(inside));  // no picture yet
    v.PushAttributes("");
    EXPECT_TRUE(v.HitTestSprite(inside));
    for (int i = 0; i < 2; ++i) {
        v.ResetAnimator();
        EXPECT_FALSE(v.HitTestSprite(inside)) << i;
        v.PushAttributes("");
        EXPECT_TRUE(v.HitTestSprite(inside)) << i;
    }
}

TEST_F(CVisualTest, CentreShiftsTheBox)
{
    CVisual v;
    Bind(v);
    v.SetVector("entity.center", 10, 20);
    // left = pos.x - c.x, right = pos.x + (size.x - c.x).
    EXPECT_TRUE(v.HitTestBox({240, 105}));
    EXPECT_FALSE(v.HitTestBox({239, 105}));
    EXPECT_FALSE(v.HitTestBox({340, 105}));
    EXPECT_TRUE(v.HitTestBox({339, 154}));
}

TEST_F(CVisualTest, LoadAnimatorStartsOnlyANamedAnimationAndRestoresThePlace)
{
    struct Case {
        const char* path;
        const char* playing;
    } cases[] = {{"anim/a.xml", ""}, {"anim/a.xml!idle", "idle"}, {"anim/a.xml!none", ""}};
    for (const Case& c : cases) {
        CVisual v;
        Bind(v);
        v.SetFloat("entity.scale", 2);
        TPoint before = v.GetPos();
        v.LoadAnimator(c.path);
        ASSERT_NE(v.GetAnimator(), nullptr);
        EXPECT_EQ(v.GetAnimator()->GetCurrentAnimationName(), c.playing) << c.path;
        EXPECT_EQ(v.GetPos(), before) << c.path;
        // Every attribute is back in the new animator's handles.
        EXPECT_EQ(v.GetAnimator()->GetFloat("entity.scale"), 2.0f) << c.path;
        EXPECT_EQ(v.GetAnimator()->GetVector("entity.pos"), TVec2(250, 125)) << c.path;
        auto* sprite = SafeCast<CSpriteAnimModel>(v.GetHandle("entity"));
        ASSERT_NE(sprite, nullptr);
        EXPECT_TRUE(sprite->GetTexture()) << c.path;
        EXPECT_EQ(sprite->GetWidth(), 100) << c.path;
    }
}

TEST_F(CVisualTest, SaveWritesAttributesInOrderWithFiveDecimalsAndTheKeptAnimator)
{
    CVisual v;
    Bind(v);
    v.SetFloat("entity.trans", 1.5f);
    TXmlNode animator("ANIMATOR");
    animator.AddChild("MODEL")->AddAttribute("id", "entity");
    animator.Flush();
    v.LoadAnimatorNode(animator);
    v.subLevel = 3;

    TXmlNode saved("VISUAL");
    v.Save(saved);
    std::vector<std::string> lines;
    TXmlNode* child = nullptr;
    while (saved.NextChild(&child)) {
        std::string line = child->GetName() + ":" + child->GetAttribute("model") + ":" +
                           child->GetAttribute("type");
        for (const char* key : {"val", "x", "y", "texture"})
            if (!child->GetAttribute(key).empty())
                line += std::string(":") + child->GetAttribute(key);
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "ATTR:entity.trans:float: 1.50000",
                         "ATTR:entity.pos:vector:250.00000:125.00000",
                         "ATTR:pos.h:vector:250.00000:125.00000",
                         "ATTR:size:vector:100.00000:50.00000",
                         "ATTR:entity:texture:pics!piece",
                         "ANIMATOR::",
                     }));
    EXPECT_EQ(saved.GetAttribute("level"), "0");
    EXPECT_EQ(saved.GetAttribute("sub_level"), "3");
}

TEST_F(CVisualTest, ATextureAttributeReachesAPictureShapedParticleSource)
{
    InstallSceneModels();
    rig.WriteAsset("anim/sparks.xml", R"(<ANIMATOR><MODEL type="part_system" id="part">
        <EMITTER type="simple" count="4"><SOURCE type="image"/><CREATOR><LIFETIME val="1"/></CREATOR></EMITTER>
        <PARTICLE geometry="sprite" texture="dot"/></MODEL></ANIMATOR>)");
    CVisual v;
    v.SetLayers(picture);
    v.ResetAnimator();
    v.LoadAnimator("anim/sparks.xml");
    v.SetTextureRegion(picture->FindRegion("piece"), "pics!piece", "part.src");
    auto* source = SafeCast<CParticleGizmoTexture>(v.GetHandle("part.src"));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->texture.GetName(), "pics!piece");
    EXPECT_TRUE(source->texture.GetTexture());
    // A new animator gets the attribute again.
    v.LoadAnimator("anim/sparks.xml");
    source = SafeCast<CParticleGizmoTexture>(v.GetHandle("part.src"));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->texture.GetName(), "pics!piece");
}

TEST(CVisual, PositionsBeyondTheIntegerRangeSaturate)
{
    // A damaged description may place a visual anywhere; the integer answers
    // used to overflow their conversion.
    CVisual v;
    v.ResetAnimator();
    v.SetVector("entity.pos", 3e9f, -3e9f);
    v.SetVector("size", 10, 10);
    EXPECT_EQ(v.GetPos(), TPoint(INT32_MAX, INT32_MIN));
    EXPECT_EQ(v.GetBounds().left, INT32_MAX);
    EXPECT_FALSE(v.HitTestPixel({0, 0}));
    EXPECT_FALSE(v.HitTestBox({INT32_MAX - 1, INT32_MIN}));
}
