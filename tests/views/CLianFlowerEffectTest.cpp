/*
 * Tests an effect whose particles are born on the visible pixels of a sprite. The fixture writes
 * three textures, loads a sprite for each and updates the animator before a test samples them;
 * WriteEffect puts a one-emitter effect file in the sandbox, which has to happen before the effect
 * that loads it is constructed. The tests ask the effect's shape, or a sprite gizmo directly, for
 * random points, where (-1, -1) means no point, and step the effect to see when it is done.
 */
#include <gtest/gtest.h>

#include "animation/CSpriteAnimModel.h"
#include "engine/util/TRandom.h"
#include "scene/particles/CParticleEmitter.h"
#include "tests/scene/ParticleTestSupport.h"
#include "views/effects/CLianFlowerEffect.h"

namespace {
// Sprites of 8 × 8 at (100, 60): "bud" opaque on its left half only, "faint"
// at alpha 20 everywhere, "clear" transparent; and the effect files.
struct TFlowerFixture : TParticleFixture {
    TFlowerFixture()
    {
        EngineSrand(7);
        render.WritePng("bud.png", 8, 8, [](int x, int) { return x < 4 ? 0xFFFFFFFFu : 0xFFFFFF00u; });
        // Colours are written as RRGGBBAA, so 0x14 is alpha 20, which lies between the two
        // thresholds tested below, 10 and 30.
        render.WritePng("faint.png", 8, 8, [](int, int) { return 0xFFFFFF14u; });
        render.WritePng("clear.png", 8, 8, [](int, int) { return 0xFFFFFF00u; });
        Load(R"(<MODEL type="sprite" id="bud" texture="bud" x="100" y="60"/>
                <MODEL type="sprite" id="faint" texture="faint" x="100" y="60"/>
                <MODEL type="sprite" id="clear" texture="clear" x="100" y="60"/>)");
        animator.Update(0);
        WriteEffect("effects/lian_flower_effect.xml", "count=\"20\"");
    }
    void WriteEffect(const std::string& path, const std::string& emitter)
    {
        // The file's own source lies far from the sprites, so particles on a sprite can't have
        // come from it.
        std::string model = ParticleModel(emitter, R"(<SOURCE type="point" x="500" y="500"/>
                                          <CREATOR><LIFETIME val="1"/></CREATOR>)");
        // Six is the length of id="p". ParticleModel has to write the attribute in exactly this
        // form: otherwise find returns npos and replace throws.
        model.replace(model.find("id=\"p\""), 6, "id=\"part1\"");
        render.sandbox.Dir().Write("assets/" + path, "<ANIMATOR>" + model + "</ANIMATOR>");
    }
    CSpriteAnimModel* Sprite(const char* name) { return SafeCast<CSpriteAnimModel>(animator.GetModel(name)); }
};
} // namespace

TEST(CLianFlowerEffect, ParticlesAreBornOnTheOpaquePartOfTheSpriteOnly)
{
    TFlowerFixture fx;
    CLianFlowerEffect effect(fx.Sprite("bud"), nullptr);
    ASSERT_NE(effect.GetShape(), nullptr);
    EXPECT_EQ(effect.GetShape()->minAlpha, 30);
    for (int i = 0; i < 10; ++i)
        effect.Update(0.01f);
    ASSERT_GT(effect.GetSystem()->GetParticleCount(), 0);
    for (int i = 0; i < 200; ++i) {
        const TVec2 p = effect.GetShape()->GetRandomPoint();
        // The sprite is centred on (100, 60), so it covers x from 96 to 104 and y from 56 to 64.
        // Its opaque columns 0 to 3 give x from 96 to 99.
        EXPECT_GE(p.x, 96);
        EXPECT_LT(p.x, 100);
        EXPECT_GE(p.y, 56);
        EXPECT_LT(p.y, 64);
        EXPECT_EQ(p.x, static_cast<float>(static_cast<int>(p.x)));
    }
    EXPECT_FALSE(effect.IsDone());
}

TEST(CLianFlowerEffect, TransparentSpriteGivesNoPoint)
{
    TFlowerFixture fx;
    CLianFlowerEffect effect(fx.Sprite("clear"), nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(effect.GetShape()->GetRandomPoint(), TVec2(-1, -1));
    // Nothing is born, so the effect ends with its first update.
    effect.Update(0.01f);
    EXPECT_TRUE(effect.IsDone());
}

TEST(CLianFlowerEffect, SecondConstructorTakesFainterPixels)
{
    TFlowerFixture fx;
    fx.WriteEffect("effects/piano.xml", "count=\"20\"");
    CLianFlowerEffect strict(fx.Sprite("faint"), nullptr);
    CLianFlowerEffect lenient(nullptr, "effects/piano.xml", fx.Sprite("faint"));
    EXPECT_EQ(lenient.GetShape()->minAlpha, 10);
    // Alpha 20 is below the threshold of 30 but above that of 10, so the same sprite gives no
    // point here and a point on its pixels below.
    EXPECT_EQ(strict.GetShape()->GetRandomPoint(), TVec2(-1, -1));
    const TVec2 p = lenient.GetShape()->GetRandomPoint();
    EXPECT_NE(p, TVec2(-1, -1));
    EXPECT_GE(p.x, 96);
    EXPECT_LT(p.x, 104);
}

TEST(CLianFlowerEffect, ScaleZeroGivesThePositionAndGoneSpriteNoPoint)
{
    TFlowerFixture fx;
    CParticleGizmoAnimSprite gizmo("animSprite", nullptr, fx.Sprite("bud"), nullptr);
    gizmo.alphaTest = false;
    // With no size left, each point of the sprite falls on its position.
    fx.Sprite("bud")->scale.Set(0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(gizmo.GetRandomPoint(), TVec2(100, 60));
    // The gizmo outlives its sprite here and has to notice that the model is gone.
    fx.animator.RemoveModel("bud", true);
    EXPECT_EQ(gizmo.GetRandomPoint(), TVec2(-1, -1));
}

TEST(CLianFlowerEffect, LateEmitterOrMissingSystemEndsAtOnce)
{
    TFlowerFixture fx;
    fx.WriteEffect("effects/late.xml", "count=\"20\" delay=\"5\"");
    CLianFlowerEffect late(nullptr, "effects/late.xml", fx.Sprite("bud"));
    EXPECT_FALSE(late.IsDone());
    // The delay of 5 keeps the emitter silent at 0.01, and an effect with no particles after an
    // update counts as done.
    late.Update(0.01f);
    EXPECT_TRUE(late.IsDone());
    fx.render.sandbox.Dir().Write("assets/effects/empty.xml", "<ANIMATOR/>");
    CLianFlowerEffect empty(nullptr, "effects/empty.xml", fx.Sprite("bud"));
    EXPECT_TRUE(empty.IsDone());
    // Without a particle system the effect is done from construction on, yet Update and Draw still
    // have to cope with being called.
    empty.Update(0.01f);
    empty.Draw();
}
