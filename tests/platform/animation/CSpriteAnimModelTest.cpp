/*
 * Checks how a sprite model turns its attributes and handles into a drawn sprite. Models are
 * loaded from XML in a render sandbox; tests then write handles, call Update, which carries the
 * values to the sprite, and read the sprite or the recorded draws. Placement, centre, flips, glow
 * and layer lookup are covered one by one. Another test runs the same animator from XML and from
 * its binary form and compares the two traces.
 */
#include <gtest/gtest.h>

#include <functional>

#include "animation/AnimatorFormat.h"
#include "animation/AnimatorTrace.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TSprite.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {
// A render sandbox with a 20 × 10 picture "pic" and an animator to load into.
struct TSpriteFixture {
    // Declared before the animator, so it is built first and destroyed last.
    TRenderSandbox render;
    CAnimator animator;
    int loads = 0;
    TSpriteFixture()
    {
        render.WritePng("pic.png", 20, 10, [](int, int) { return 0xFF0000FFu; });
    }
    // Wraps the attributes in a one-model animator and returns that model, or null if the cast
    // fails. The result belongs to the animator, so tests must not use it after Clear.
    CSpriteAnimModel* Load(const std::string& attributes)
    {
        // A new name each time: the asset manager keeps what it has read.
        std::string file = "s" + std::to_string(++loads) + ".xml";
        render.sandbox.Dir().Write("assets/" + file,
                                   "<ANIMATOR><MODEL type=\"sprite\" id=\"s\" " + attributes + "/></ANIMATOR>");
        animator.Load(file, false);
        return SafeCast<CSpriteAnimModel>(animator.GetModel("s"));
    }
};
} // namespace

TEST(CSpriteAnimModel, UntouchedCentreDrawsCentredOnPos)
{
    TSpriteFixture fx;
    CSpriteAnimModel* m = fx.Load(R"(texture="pic" x="100" y="50")");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetWidth(), 20);
    EXPECT_EQ(m->GetHeight(), 10);
    EXPECT_FALSE(m->GetSprite()->TestFlags(kSpritePivot));
    TVec2 topLeft;
    m->GetScreenTopLeft(topLeft);
    // 100 - 20 / 2 = 90 and 50 - 10 / 2 = 45: without the pivot flag the picture is centred on
    // pos.
    EXPECT_FLOAT_EQ(topLeft.x, 90);
    EXPECT_FLOAT_EQ(topLeft.y, 45);
    // A centre set later is taken literally: (0, 0) puts the top-left on pos.
    m->center.Set(TVec2(0, 0));
    m->SetCenter(0, 0);
    // The new centre shows in the top-left corner only as checked after this update.
    m->Update(0);
    m->GetScreenTopLeft(topLeft);
    EXPECT_FLOAT_EQ(topLeft.x, 100);
    EXPECT_FLOAT_EQ(topLeft.y, 50);
}

TEST(CSpriteAnimModel, CentreNeedsTextureAndTruncates)
{
    TSpriteFixture fx;
    CSpriteAnimModel* m = fx.Load(R"(texture="pic" cent_x="12.9")");
    // 12.9 is cut to 12, not rounded to 13, and the absent cent_y counts as 0. One centre
    // attribute is enough to set the pivot flag.
    EXPECT_EQ(m->center.Get(), TVec2(12, 0));
    EXPECT_TRUE(m->GetSprite()->TestFlags(kSpritePivot));
    m = fx.Load(R"(cent_x="5" cent_y="6")");
    // With no texture the centre attributes are ignored, and the pivot flag stays off.
    EXPECT_EQ(m->center.Get(), TVec2(0, 0));
    EXPECT_FALSE(m->GetSprite()->TestFlags(kSpritePivot));
}

TEST(CSpriteAnimModel, LayerNamePlacesTheModel)
{
    TSpriteFixture fx;
    fx.render.sandbox.Dir().Write("assets/room/layers.xml",
                                  R"(<LAYER tex="floor" x="0" y="0" w="10" h="10"/>
                                     <LAYER tex="door" x="10" y="20" w="101" h="50"/>)");
    TLayeredImage layers;
    layers.Load("room/");
    // Set before the animator loads, because the texture name is looked up among the layers while
    // the model is read.
    fx.animator.layeredImage = &layers;
    fx.render.sandbox.Dir().Write("assets/s.xml",
                                  R"(<ANIMATOR><MODEL type="sprite" id="s" texture="door" x="1" y="2"/></ANIMATOR>)");
    fx.animator.Load("s.xml", true);
    CSpriteAnimModel* m = SafeCast<CSpriteAnimModel>(fx.animator.GetModel("s"));
    ASSERT_NE(m, nullptr);
    // The centre of the layer's rectangle replaces the given x and y: 10 + 101 / 2 = 60, with the
    // half cut off, and 20 + 50 / 2 = 45.
    EXPECT_EQ(m->pos.Get(), TVec2(60, 45));
    // The index counts from 0 in file order, so door, listed after floor, is 1.
    EXPECT_EQ(m->layerIndex, 1);
}

TEST(CSpriteAnimModel, FlipsNeedExactTrue)
{
    struct Case {
        const char* attributes;
        bool x, y;
    } cases[] = {{R"(hor_flip="true")", true, false},
                 {R"(hor_flip="true" vert_flip="true")", true, true},
                 {R"(hor_flip="TRUE" vert_flip="1")", false, false}};
    // Only the lower-case word true turns a flip on; TRUE and 1 leave it off.
    for (const Case& c : cases) {
        TSpriteFixture fx;
        CSpriteAnimModel* m = fx.Load(std::string(R"(texture="pic" )") + c.attributes);
        EXPECT_EQ(m->GetSprite()->TestFlags(kSpriteFlipX), c.x) << c.attributes;
        EXPECT_EQ(m->GetSprite()->TestFlags(kSpriteFlipY), c.y) << c.attributes;
    }
}

TEST(CSpriteAnimModel, HiddenModelStillDrawsItsGlowUntilItDies)
{
    TSpriteFixture fx;
    CSpriteAnimModel* m = fx.Load(R"(texture="pic" x="100" y="50" twice="true")");
    CHighlight glow(1, 0.5f, 0.5f);
    m->SetHighlight(&glow);
    glow.visible = true;
    glow.glowLevel = 1;
    fx.animator.Render();
    // Two draws for twice and one for the glow.
    EXPECT_EQ(fx.render.device->draws.size(), 3u);
    m->visible = false;
    fx.animator.Render();
    // Hiding takes away both picture draws but not the glow, so the total grows by one.
    EXPECT_EQ(fx.render.device->draws.size(), 4u);
    fx.animator.Clear();
    // A dying model must take its geometry out of the highlight, which outlives it here; otherwise
    // the next Render would read freed vertices.
    EXPECT_TRUE(glow.items.empty());
    glow.Render();
    EXPECT_EQ(fx.render.device->draws.size(), 4u);
}

TEST(CSpriteAnimModel, XmlAndBinarySpriteAnimatorsRunIdentically)
{
    TSpriteFixture fx;
    auto xml = fx.render.sandbox.Dir().Write("assets/walk.xml", R"(<ANIMATOR>
        <MODEL type="sprite" id="hero" texture="pic" x="100" y="200" scale="2" trans="0.5" cent_x="3" cent_y="4"/>
        <MODEL type="3dsprite" id="shadow" texture="pic"/>
        <ANIMATION name="walk" active_func="step">
          <FUNC type="2d" name="step" handle="hero.pos" linear="yes">
            <POINT t="0" x="100" y="200"/><POINT t="1" x="300" y="180"/>
          </FUNC>
          <FUNC type="1d" name="fade" handle="shadow.trans" cycle="true">
            <POINT t="0" val="1"/><POINT t="0.3" val="0.2" k="0.1"/><POINT t="0.6" val="1"/>
          </FUNC>
          <EVENT id="half" t="0.5"><SET_VALUE handler="hero.angle" value="0.25"/></EVENT>
          <EVENT id="end" t="1"><SET_VALUE type="2d" handler="shadow.pos" x="5" y="6"/>
            <UNHANDLE handler="shadow.trans"/></EVENT>
        </ANIMATION>
      </ANIMATOR>)");
    // The binary file is made from the XML just written, so both loads describe the same
    // animation.
    ASSERT_TRUE(ban::ConvertAnimatorFile(xml.string(), (fx.render.sandbox.Dir().Path() / "assets/walk.ban").string()));
    SAnimatorTrace options;
    // 9 steps of 0.15 make 1.35 seconds. That passes both events, at 0.5 and 1, and more than two
    // rounds of the 0.6-second fade cycle.
    options.animation = "walk";
    options.dt = 0.15f;
    options.steps = 9;
    std::string traces[2];
    const char* files[2] = {"walk.xml", "walk.ban"};
    for (int i = 0; i < 2; ++i) {
        // A fresh animator for each file, so the second run starts with nothing left over from the
        // first.
        CAnimator animator;
        animator.Load(files[i], false);
        ASSERT_EQ(animator.GetModelCount(), 2) << files[i];
        traces[i] = TraceAnimator(animator, options);
        EXPECT_EQ(SafeCast<CSpriteAnimModel>(animator.GetModel("hero"))->GetWidth(), 20);
    }
    EXPECT_EQ(traces[0], traces[1]);
    // Equal traces alone could both be empty; finding the end event shows that the animation
    // really ran to its last point.
    EXPECT_NE(traces[0].find("event walk/end"), std::string::npos) << traces[0];
}

// Every way of writing a transform handle reaches the sprite at the next
// update, and a sprite changed behind the model's back is put back to the
// handles by the next update even though no handle changed.
TEST(CSpriteAnimModel, SpriteFollowsEveryHandleWriteAndIsPutBackWhenChangedDirectly)
{
    TSpriteFixture fx;
    CSpriteAnimModel* m = fx.Load(R"(texture="pic" x="100" y="50")");
    ASSERT_NE(m, nullptr);
    TSprite& sp = *m->GetSprite();
    // Finds a single component by its dotted path, model id first, the way an animation function
    // names its target.
    const auto path = [&](const char* p) { return SafeCast<CFloatHandle>(fx.animator.GetHandle(p)); };
    // The cases share one model and run in this order. The last three rely on values set earlier:
    // x = 130 from the whole pos, alpha 0.25 from trans and angle 0.5, so moving or dropping a
    // case changes what they should find.
    struct Case {
        const char* write;
        std::function<void()> apply;
        std::function<bool()> shows;
    } cases[] = {
        {"pos.x by path", [&] { path("s.pos.x")->Set(120); }, [&] { return sp.x == 120 && sp.y == 50; }},
        {"pos whole", [&] { m->pos.Set(TVec2(130, 60)); }, [&] { return sp.x == 130 && sp.y == 60; }},
        {"scale.y by path", [&] { path("s.scale.y")->Set(2); }, [&] { return sp.sx == 1 && sp.sy == 2; }},
        {"scale both", [&] { m->scale.Set(3); }, [&] { return sp.sx == 3 && sp.sy == 3; }},
        {"angle", [&] { path("s.angle")->Set(0.5f); }, [&] { return sp.angle == 0.5f; }},
        {"trans", [&] { m->trans.Set(0.25f); }, [&] { return sp.alpha == 0.25f; }},
        {"centre", [&] { m->center.Set(TVec2(2, 3)); }, [&] { return sp.cx == 2 && sp.cy == 3; }},
        {"the sprite moved directly", [&] { sp.x = 7; }, [&] { return sp.x == 130; }},
        {"the sprite faded directly", [&] { sp.SetAlpha(1); }, [&] { return sp.alpha == 0.25f; }},
        {"the sprite turned directly", [&] { sp.angle = 2; }, [&] { return sp.angle == 0.5f; }},
    };
    for (const Case& c : cases) {
        c.apply();
        // Zero time is enough: copying the handles to the sprite does not depend on the step
        // length.
        m->Update(0);
        EXPECT_TRUE(c.shows()) << c.write;
    }
    // The transformed quad follows too: its top-left corner from the handles' values.
    const SVertex before = sp.bufferData[1];
    // Spoils both the computed corner and the sprite's x; the update has to restore x from pos and
    // also work out the corner again, or -1000 would remain.
    sp.bufferData[1].x = -1000;
    sp.x = 0;
    m->Update(0);
    EXPECT_EQ(sp.bufferData[1].x, before.x);
}
