/*
 * Checks how a particle ages, colours itself and moves, one step at a time. The first two tests
 * drive a bare CParticleSimple with parameters built by hand, so no emitter or model is involved.
 * The rest describe a system in XML, load it through TParticleFixture, step it with Update and
 * read the first particle. Lifetimes of 100 s keep that particle alive through those runs, so
 * repeated reads see the same one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "animation/CSpriteAnimModel.h"
#include "engine/util/TRandom.h"
#include "scene/particles/CParticle.h"
#include "scene/particles/CParticleEmitter.h"
#include "scene/particles/CParticleParams.h"
#include "tests/scene/ParticleTestSupport.h"

namespace {

// The cast is unchecked: the system must have an emitter, and it must be of the simple kind.
CParticleEmitterSimple& Emitter(CParticleSystem& system)
{
    return static_cast<CParticleEmitterSimple&>(*system.GetEmitter());
}

// Needs at least one living particle, because front() of an empty list is undefined.
const CParticle& First(CParticleSystem& system) { return *system.GetParticles().front(); }

} // namespace

TEST(CParticle, LifeEndsOnlyOnceTheAgePassesIt)
{
    CParticleParams params(nullptr);
    CParticleSimple p;
    p.params = &params;
    p.life = 2;
    p.age = 1.5f;
    // 1.5 + 0.5 gives exactly 2, equal to the life, and the particle still lives; the next 0.01
    // takes it past the limit.
    EXPECT_TRUE(p.Update(0.5f));
    EXPECT_EQ(p.age, 2);
    EXPECT_FALSE(p.Update(0.01f));
    // Without life a particle lasts until its first step with time in it.
    CParticleSimple none;
    none.params = &params;
    EXPECT_TRUE(none.Update(0));
    EXPECT_FALSE(none.Update(0.1f));
}

TEST(CParticle, ColourChannelsAreTruncatedBytesOfTheCurves)
{
    CParticleParams params(nullptr);
    CParticleSimple p;
    p.params = &params;
    p.life = 1;
    // No colour keys: every channel is 1.
    p.Update(0.1f);
    EXPECT_EQ(p.color, 0x01010101u);
    params.alpha.AddKey(0, 255.9f);
    params.red.AddKey(0, 300);      // only the low byte of 300 stays
    params.green.AddKey(0, 7.99f);
    params.blue.AddKey(0, -1);
    p.Update(0.1f);
    // Reads as alpha, red, green, blue from the top byte down: 255.9 becomes FF, 300 (0x12C)
    // leaves 2C, 7.99 becomes 07 and -1 wraps to FF.
    EXPECT_EQ(p.color, 0xFF2C07FFu);
}

TEST(CParticle, VelocityMovesAtItsRate)
{
    TParticleFixture fx;
    CParticleSystem* system = fx.Load(ParticleModel(
        "count=\"1\"", R"(<SOURCE type="point" x="100" y="100"/>
        <CREATOR><LIFETIME val="100"/><VEL x="10" y="0"/><TANGENT ampl="0"/></CREATOR>)"));
    ASSERT_NE(system, nullptr);
    for (int i = 0; i < 10; ++i)
        system->Update(0.125f);
    // Ten steps of 0.125 s make 1.25 s, so x ends at 112.5. The step is exact in binary, so no
    // rounding builds up.
    EXPECT_FLOAT_EQ(First(*system).x, 100 + 10 * 1.25f);
}

TEST(CParticle, GravityAcceleratesDownwards)
{
    TParticleFixture fx;
    CParticleSystem* system = fx.Load(ParticleModel(
        "count=\"1\"", R"(<SOURCE type="point" x="0" y="0"/>
        <CREATOR><LIFETIME val="100"/><GRAV val="100"/><TANGENT ampl="0"/></CREATOR>)"));
    ASSERT_NE(system, nullptr);
    for (int i = 0; i < 4; ++i)
        system->Update(0.25f);
    EXPECT_EQ(First(*system).vx, 0);
    // Each step adds 100 × 0.25 = 25 to vy, which gives 25, 50, 75 and then 100.
    EXPECT_FLOAT_EQ(First(*system).vy, 100);
    // y after four steps of 0.25 s: the velocity added before each move.
    EXPECT_FLOAT_EQ(First(*system).y, 0.25f * (25 + 50 + 75 + 100));
}

TEST(CParticle, SpeedHeadsForTheDestination)
{
    TParticleFixture fx;
    CParticleSystem* system = fx.Load(ParticleModel("count=\"3\"", R"(<SOURCE type="point" x="100" y="100"/>
        <DEST type="point" x="130" y="140"/><CREATOR><LIFETIME val="100"/><VEL val="50" dif="0"/></CREATOR>)"));
    ASSERT_NE(system, nullptr);
    // Emitting by hand creates one particle without a time step, so its starting velocity is read
    // before anything can change it.
    Emitter(*system).Emit();
    ASSERT_EQ(system->GetParticleCount(), 1);
    // The way to the destination is (30, 40), of length 50. At speed 50 the velocity equals that
    // offset.
    EXPECT_FLOAT_EQ(First(*system).vx, 30);
    EXPECT_FLOAT_EQ(First(*system).vy, 40);
}

TEST(CParticle, CustomColourFollowsTheSystemHandles)
{
    TParticleFixture fx;
    CParticleSystem* system = fx.Load(ParticleModel("count=\"1\"", R"(<SOURCE type="point"/><CREATOR>
        <LIFETIME val="100"/><COLOR custom_color="true"><VAL t="0" a="255" r="10" g="20" b="30"/>
        <VAL t="1" a="255"/></COLOR></CREATOR>)"));
    ASSERT_NE(system, nullptr);
    system->Update(0.1f);
    // The keys 10, 20 and 30 do not show: with a custom colour the channels come from the handles,
    // which still stand at 0. Alpha keeps its key of 255.
    EXPECT_EQ(First(*system).color, 0xFF000000u);
    auto* red = SafeCast<CFloatHandle>(fx.animator.GetHandle("p.r"));
    ASSERT_NE(red, nullptr);
    red->Set(255);
    // The particle already in flight takes the new handle value at its next update.
    system->Update(0.1f);
    EXPECT_EQ(First(*system).color, 0xFFFF0000u);
}

TEST(CParticle, LightParticlesFadeWithTheirSpriteAndEndWhereItIsTransparent)
{
    TParticleFixture fx;
    CParticleSystem* system = fx.Load(R"(<MODEL type="sprite" id="lamp" texture="dot" x="300" y="200"/>)" +
                                      ParticleModel("count=\"1\"", R"(<SOURCE type="light_source" min_alpha="10">
            <SUB id="lamp"/></SOURCE><CREATOR><LIFETIME val="100"/><GRAV val="1000"/>
            <COLOR><VAL t="0" a="200" r="100" g="50" b="10"/><VAL t="1" a="200" r="100" g="50" b="10"/></COLOR>
            </CREATOR>)", "", "type=\"light\""));
    ASSERT_NE(system, nullptr);
    auto* lamp = SafeCast<CSpriteAnimModel>(fx.animator.GetModel("lamp"));
    lamp->trans.Set(0.5f);
    system->Update(0.01f);
    ASSERT_EQ(system->GetParticleCount(), 1);
    const CParticle& p = First(*system);
    EXPECT_TRUE(p.IsLight());
    // The cast is unchecked and relies on the particle being a light one, as tested just above.
    EXPECT_EQ(static_cast<const CParticleLight&>(p).GetSource(), lamp);
    // Gravity does not pull light particles.
    EXPECT_EQ(p.vy, 0);
    // The sprite's 0.5 halves every channel, alpha included: 200, 100, 50, 10 become 100, 50, 25,
    // 5, or 64, 32, 19, 05 in hex.
    EXPECT_EQ(p.color, 0x64321905u);
    // The lamp goes dark: the particle is over transparent ground and ends.
    fx.render.WritePng("clear.png", 8, 8, [](int, int) { return 0xFFFFFF00u; });
    lamp->SetTexture("clear");
    // With emission stopped no new particle can fill the gap, so a count of 0 proves that the old
    // one ended.
    Emitter(*system).StopEmission();
    system->Update(0.01f);
    EXPECT_EQ(system->GetParticleCount(), 0);
}

TEST(CParticle, EndlessVelocitiesKeepTheSystemRunning)
{
    // Velocities that overflow to infinity and then to undefined values must
    // neither stop the program nor the drawing. A description's readers hold
    // speeds in range: the parameters are set here.
    TParticleFixture fx;
    CParticleSystem* system = fx.Load(ParticleModel(
        "count=\"3\"", R"(<SOURCE type="point"/><CREATOR><LIFETIME val="100"/>
        <COLOR><VAL t="0" a="255"/><VAL t="1e-30" a="1e30"/></COLOR></CREATOR>)"));
    ASSERT_NE(system, nullptr);
    CParticleParams& params = *Emitter(*system).GetParams();
    // 3e38 lies just under the largest float (about 3.4e38), so multiplying it by the 10 s step
    // already overflows to infinity.
    params.velocityX = SSpread(3e38f, 0);
    params.velocityY = SSpread(-3e38f, 0);
    params.gravity = 3e38f;
    for (int i = 0; i < 6; ++i) {
        system->Update(10);
        system->Render();
    }
    // Six steps of 10 s stay below the lifetime of 100 s, so no particle may have ended by age.
    EXPECT_EQ(system->GetParticleCount(), 3);
    EXPECT_FALSE(std::isfinite(First(*system).vx));
}
