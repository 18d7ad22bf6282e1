/*
 * Checks that a particle system attached to a dynamic object takes its points from one of the
 * object's meshes, and that it stops giving birth once the object is destroyed. The object is
 * loaded with two quads and an effect tied to one of them; emission is then switched on by hand.
 */
#include <gtest/gtest.h>

#include "scene/dynamic/CDynEffect.h"
#include "scene/particles/CParticle.h"
#include "scene/particles/CParticleEmitter.h"
#include "scene/particles/CParticleGizmoDynPoint.h"
#include "tests/scene/DynTestSupport.h"

TEST(CParticleGizmoDynPoint, DynamicObjectEffectEmitsFromItsMeshUntilTheObjectGoes)
{
    TDynFixture fx;
    // The picture and the description are written before the object that refers to them is loaded.
    fx.render.WritePng("dot.png", 4, 4, [](int, int) { return 0xFFFFFFFFu; });
    // The description's own source gives way to the mesh object's.
    fx.render.sandbox.Dir().Write("assets/particles/sparks.xml", R"(<MODEL type="part_system">
        <EMITTER type="simple" count="0"><SOURCE type="point" x="-1" y="-1"/><CREATOR><LIFETIME val="9"/></CREATOR></EMITTER>
        <PARTICLE geometry="sprite" texture="dot"/></MODEL>)");
    auto object = fx.WriteAndLoad(std::string("frames 0 3\nmaterial 0 dyn/red.png\n") +
                                  DynQuad("body", 0, 300, 300, 1, 40, 40, 4, 0) +
                                  DynQuad("arm", 0, 100, 50, 0, 4, 4, 4, 0) +
                                  "effect part_system sparks arm particles/sparks.xml\n");
    auto* effect = SafeCast<CDynEffect_PartSystem>(object->GetEffect("sparks"));
    ASSERT_NE(effect, nullptr);
    auto* system = SafeCast<CParticleSystem>(effect->GetSystem());
    ASSERT_NE(system, nullptr);
    auto* source = SafeCast<CParticleGizmoDynPoint>(system->GetEmitter()->GetSource());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetName(), "source");
    EXPECT_TRUE(source->IsKindOf(CParticleGizmo::ClassId()));
    object->Update(0);
    effect->SetEmission(20);
    // The updates cover 0.2 seconds of a lifetime of 9, so all 20 particles are still there to
    // count.
    for (int i = 0; i < 20; ++i)
        system->Update(0.01f);
    ASSERT_EQ(system->GetParticleCount(), 20);
    for (const auto& p : system->GetParticles()) {
        // The bounds lie 4 around (100, 50), where "arm" is; points from "body" at (300, 300) or
        // from the description's (-1, -1) would fall outside.
        EXPECT_GE(p->x, 96);
        EXPECT_LE(p->x, 104);
        EXPECT_GE(p->y, 46);
        EXPECT_LE(p->y, 54);
    }
    // The object goes, its system stays with the animator: no point, no particle.
    object.reset();
    // One update with clear set removes the 20 old particles, which would otherwise still be
    // counted. It is set back before new ones are asked for.
    system->clear.Set(1);
    system->Update(0.01f);
    system->clear.Set(0);
    // Particles are asked for again, so a count of 0 can only come from the lost point.
    static_cast<CParticleEmitterSimple*>(system->GetEmitter())->emission.Set(5);
    system->Update(0.01f);
    EXPECT_EQ(system->GetParticleCount(), 0);
}
