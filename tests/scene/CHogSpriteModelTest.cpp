/*
 * Drives a sprite through its fold and checks the particle system it sprinkles on the way. The
 * fixture writes the pictures and an emitter script, loads one model and keeps a pointer to it.
 * The tests then play the part of the game: they set state and progress by hand and let an
 * animator update act on them. State 1 needs one such update before there is a particle system to
 * look at.
 */
#include <gtest/gtest.h>

#include "animation/CHogSpriteModel.h"
#include "engine/render/TTexture.h"
#include "scene/particles/CParticle.h"
#include "scene/particles/CParticleEmitter.h"
#include "scene/particles/CParticleGizmoHogPoint.h"
#include "tests/scene/ParticleTestSupport.h"

namespace {

// A 40 × 40 item at (100, 100) whose fold sprinkles "dot" particles.
struct THogFixture : TParticleFixture {
    explicit THogFixture(const std::string& script = "effects/hog_dust.xml")
    {
        render.WritePng("item.png", 40, 40, [](int, int) { return 0xFFFFFFFFu; });
        // The script's source lies far off at (-500, -500), so a particle born there would fail
        // the position checks around the item.
        render.sandbox.Dir().Write("assets/effects/hog_dust.xml", R"(<EMITTER type="simple" count="20" delay="0">
            <SOURCE type="point" x="-500" y="-500"/><CREATOR><LIFETIME val="5"/></CREATOR></EMITTER>)");
        Load(R"(<MODEL type="hog_sprite" id="item" texture="item" x="100" y="100" particle_texture="dot" emiter_script=")" +
             script + "\"/>");
        hog = SafeCast<CHogSpriteModel>(animator.GetModel("item"));
    }
    CParticleSystem* Particles() const { return SafeCast<CParticleSystem>(hog->particles.get()); }
    // Draws the animator and answers the particle draws (quad lists).
    int ParticleDraws()
    {
        // Earlier draws are dropped first, so that the count covers this one render only.
        render.device->draws.clear();
        animator.Render();
        int n = 0;
        for (const auto& d : render.device->draws)
            n += d.mode == kQuadList;
        return n;
    }

    CHogSpriteModel* hog = nullptr;
};

} // namespace

TEST(CHogSpriteModel, FoldStartsParticlesFromThePicture)
{
    THogFixture fx;
    ASSERT_NE(fx.hog, nullptr);
    EXPECT_EQ(fx.hog->particles, nullptr);
    // The first update in state 1 makes the particle system and moves the state on to 2.
    fx.hog->state.Set(1);
    fx.animator.Update(0.05f);
    EXPECT_EQ(fx.hog->state.Get(), 2);
    CParticleSystem* system = fx.Particles();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetName(), "part_sys");
    EXPECT_FALSE(system->GetGeometry()->randomFlip);
    EXPECT_EQ(system->GetGeometry()->texture.GetRaw()->GetWidth(), 8);
    // The script's own source gives way to a point of the folding picture.
    auto* emitter = static_cast<CParticleEmitterSimple*>(system->GetEmitter());
    auto* point = SafeCast<CParticleGizmoHogPoint>(emitter->GetSource());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetName(), "hog_point");
    EXPECT_TRUE(point->IsKindOf(CParticleGizmo::ClassId()));
    EXPECT_EQ(emitter->emission.Get(), 20);
    fx.hog->progress.Set(0.3f);
    for (int i = 0; i < 10; ++i)
        fx.animator.Update(0.05f);
    ASSERT_GT(system->GetParticleCount(), 5);
    for (const auto& p : system->GetParticles()) {
        // The 40 wide item centred on 100 covers 80 to 120; the lower bound leaves one pixel of
        // slack.
        EXPECT_GE(p->x, 79);
        EXPECT_LE(p->x, 120);
        EXPECT_GE(p->y, 79);
        EXPECT_LE(p->y, 120);
    }
    EXPECT_FALSE(fx.hog->IsParticlesDone());
    EXPECT_EQ(fx.ParticleDraws(), 1);
}

TEST(CHogSpriteModel, FoldedPictureStopsEmittingAndStateThreeHidesTheParticles)
{
    THogFixture fx;
    fx.hog->state.Set(1);
    fx.animator.Update(0.05f);
    fx.hog->progress.Set(0.5f);
    fx.animator.Update(0.05f);
    CParticleSystem* system = fx.Particles();
    ASSERT_NE(system, nullptr);
    fx.hog->progress.Set(1);
    fx.animator.Update(0.05f);
    // Counted after the update that saw progress 1, so the next update must neither add a particle
    // nor, with lifetimes of 5 seconds, lose one.
    const int live = system->GetParticleCount();
    ASSERT_GT(live, 0);
    EXPECT_EQ(static_cast<CParticleEmitterSimple*>(system->GetEmitter())->emission.Get(), 0);
    fx.animator.Update(0.05f);
    EXPECT_EQ(system->GetParticleCount(), live);
    fx.hog->state.Set(3);
    // There is no update between the state change and this render, so drawing itself has to obey
    // state 3.
    EXPECT_EQ(fx.ParticleDraws(), 0);
    // The particles still run out.
    for (int i = 0; i < 120; ++i)
        fx.animator.Update(0.05f);
    // 120 updates of 0.05 make 6 seconds, longer than the lifetime of 5.
    EXPECT_TRUE(fx.hog->IsParticlesDone());
}

TEST(CHogSpriteModel, FoldWithoutEmitterScriptMakesNoParticle)
{
    THogFixture fx("");
    fx.hog->state.Set(1);
    for (int i = 0; i < 5; ++i)
        fx.animator.Update(0.05f);
    // The system is still made, but its emitter has no source, so the particles count as done at
    // once.
    ASSERT_NE(fx.Particles(), nullptr);
    EXPECT_EQ(fx.Particles()->GetEmitter()->GetSource(), nullptr);
    EXPECT_TRUE(fx.hog->IsParticlesDone());
}
