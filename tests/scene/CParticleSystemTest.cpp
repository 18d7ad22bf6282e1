/*
 * Loads particle systems from XML descriptions, steps them with Update and checks how many
 * particles live, what their fields hold and which vertices reach the recording render device. The
 * tests work on a TParticleFixture, whose animator loads the model and whose render device keeps a
 * list of draws. Births, deaths and ageing happen in Update, while Render turns the particles as
 * they stand into one quad each, so a test may write particle fields between the two and see
 * exactly those values drawn. Tests that count draws clear the list first. The blend mode lives in
 * the global RenderContext and the random sequence in a generator seeded by EngineSrand, so tests
 * that depend on either set it themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "animation/CHogSpriteModel.h"
#include "engine/render/TRender.h"
#include "engine/util/TRandom.h"
#include "scene/particles/CParticle.h"
#include "scene/particles/CParticleEmitter.h"
#include "scene/particles/CParticleGizmo.h"
#include "scene/particles/CParticleParams.h"
#include "tests/scene/ParticleTestSupport.h"

namespace {

// Gives access to the fields of the simple emitter, such as timer and oneAtATime, which the base
// type returned by GetEmitter doesn't offer.
CParticleEmitterSimple& Emitter(CParticleSystem& system)
{
    // The cast is unchecked and the pointer is dereferenced, so the system must already have an
    // emitter of this type.
    return static_cast<CParticleEmitterSimple&>(*system.GetEmitter());
}

// Ends the life of the first live particle at its next step.
void KillOne(CParticleSystem& system) { system.GetParticles().front()->life = 0; }

// Live counts after each update of dt.
std::vector<int> Counts(CParticleSystem& system, const std::vector<float>& steps)
{
    // Holds one entry per step, in order, so a test can compare a whole history at once; a step of
    // 0 gets its entry too.
    std::vector<int> counts;
    for (float dt : steps) {
        system.Update(dt);
        counts.push_back(system.GetParticleCount());
    }
    return counts;
}

} // namespace

TEST(CParticleSystem, IsAModelOfItsOwnKind)
{
    TParticleFixture fx;
    CParticleSystem* system = fx.Load(ParticleModel("count=\"1\"", kPointSource));
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->IsKindOf(CAnimModel::ClassId()));
    EXPECT_TRUE(system->IsKindOf(CHandle::ClassId()));
    EXPECT_FALSE(system->IsKindOf(CSpriteTransformModel::ClassId()));
    // Loading alone makes no particle when no warm-up is asked for; the first update does.
    EXPECT_FALSE(fx.animator.HasLiveParticles());
    fx.animator.Update(0.1f);
    EXPECT_TRUE(fx.animator.HasLiveParticles());
    // Its own handles and those of its emitter, shapes and parameters.
    for (const char* path : {"p.clear", "p.lifetime", "p.trans", "p.emission", "p.scale_mult", "p.delay", "p.instant",
                             "p.src.pos", "p.r", "p.g", "p.b"})
        EXPECT_NE(fx.animator.GetHandle(path), nullptr) << path;
    EXPECT_FLOAT_EQ(fx.animator.GetFloat("p.trans"), 1);
    EXPECT_FLOAT_EQ(fx.animator.GetFloat("p.scale_mult"), 1);
}

TEST(CParticleSystem, NoDelayAddsOnePerUpdateUpToTheCount)
{
    TParticleFixture fx;
    CParticleSystem* system = fx.Load(ParticleModel("count=\"10\" delay=\"0\"", kPointSource));
    ASSERT_NE(system, nullptr);
    // Twelve updates against a count of 10: the last two find the population full and add nothing.
    EXPECT_EQ(Counts(*system, std::vector<float>(12, 0.1f)), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10}));
    // A particle that dies is replaced by the next update, from the pool.
    KillOne(*system);
    // The update that removes the dead particle ends at 9, and its place is filled only by the one
    // after.
    EXPECT_EQ(Counts(*system, {0.1f, 0.1f}), (std::vector<int>{9, 10}));
}

// With once="false", an update adds as many particles as whole delays have passed, within the free
// places.
TEST(CParticleSystem, DelayedEmitterCatchesUpUnlessOneAtATime)
{
    TParticleFixture fx;
    CParticleSystem* system = fx.Load(ParticleModel("count=\"10\" delay=\"0.5\" once=\"false\"", kPointSource));
    ASSERT_NE(system, nullptr);
    CParticleEmitterSimple& emitter = Emitter(*system);
    EXPECT_FALSE(emitter.oneAtATime);
    // 1.2 s: two delays' worth, and the timer starts again from 0.
    system->Update(1.2f);
    // 1.2 / 0.5 gives 2 whole delays; the 0.2 s left over is dropped rather than carried into the
    // next update.
    EXPECT_EQ(system->GetParticleCount(), 2);
    EXPECT_EQ(emitter.timer, 0);
    // Steps of 0.25 are exact in binary, so the timer can be compared with EXPECT_EQ and two of
    // them reach the delay of 0.5 exactly.
    system->Update(0.25f);
    EXPECT_EQ(emitter.timer, 0.25f);
    EXPECT_EQ(system->GetParticleCount(), 2);
    system->Update(0.25f);
    EXPECT_EQ(system->GetParticleCount(), 3);
    // Never past the count.
    system->Update(5.0f);
    // Ten delays have passed in 5 s, but with 3 particles alive only 7 places are free.
    EXPECT_EQ(system->GetParticleCount(), 10);
}

TEST(CParticleSystem, DelayedEmitterAddsOneAtATimeByDefault)
{
    // Without once="false" a delayed emitter adds one at a time, however long the update.
    TParticleFixture fx;
    CParticleSystem* system = fx.Load(ParticleModel("count=\"10\" delay=\"0.5\"", kPointSource));
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(Emitter(*system).oneAtATime);
    // 1.2 s would cover two delays and 5 s ten, yet each update adds a single particle.
    EXPECT_EQ(Counts(*system, {1.2f, 5.0f}), (std::vector<int>{1, 2}));
}

// The timer keeps running while there is no room, so a free place isn't filled at once by time
// saved up during the full period.
TEST(CParticleSystem, FullPopulationStillResetsTheTimer)
{
    TParticleFixture fx;
    CParticleSystem* system = fx.Load(ParticleModel("count=\"10\" delay=\"0.5\" once=\"false\"", kPointSource));
    ASSERT_NE(system, nullptr);
    CParticleEmitterSimple& emitter = Emitter(*system);
    system->Update(5.0f);
    ASSERT_EQ(system->GetParticleCount(), 10);
    system->Update(0.25f);
    EXPECT_EQ(emitter.timer, 0.25f);
    system->Update(0.5f);
    // 0.25 + 0.5 passes the delay, so the timer returns to 0 although no particle could be added.
    EXPECT_EQ(emitter.timer, 0);
    // The replacement of a particle that dies waits for the timer to reach the delay again.
    KillOne(*system);
    // The timer goes 0.25, 0.375, 0.5: the dead particle is gone after the first step and replaced
    // when the third reaches the delay.
    EXPECT_EQ(Counts(*system, {0.25f, 0.125f, 0.125f}), (std::vector<int>{9, 9, 10}));
}

TEST(CParticleSystem, InstantEmitFillsOnTheFirstUpdateWithTime)
{
    TParticleFixture fx;
    CParticleSystem* system = fx.Load(ParticleModel(
        "count=\"10\" instant_emit=\"true\" init_time=\"0.5\"",
        R"(<SOURCE type="point" x="100" y="100"/><CREATOR><LIFETIME val="4"/></CREATOR>)"));
    ASSERT_NE(system, nullptr);
    // An update of 0 seconds emits nothing, so the burst is kept for the first step that has time
    // in it.
    EXPECT_EQ(Counts(*system, {0, 0.25f}), (std::vector<int>{0, 10}));
    // The burst starts half-way through its life; refills start at 0.
    EXPECT_FLOAT_EQ(system->GetParticles().front()->age, 2.25f);
    // Killing both ends of the list makes room for two refills, and new particles join at the
    // back, where the age is read below.
    system->GetParticles().front()->life = 0;
    system->GetParticles().back()->life = 0;
    system->Update(0.25f);
    system->Update(0.25f);
    EXPECT_EQ(system->GetParticleCount(), 10);
    // A refill is stepped in the update that makes it, so its age is one step of 0.25. The burst's
    // 2.25 above comes about the same way: 0.5 of a life of 4, plus 0.25.
    EXPECT_FLOAT_EQ(system->GetParticles().back()->age, 0.25f);
}

// start_upd gives the number of updates run while loading and start_dt the length of each. A
// fraction counts as a whole update, and zero or less runs none.
TEST(CParticleSystem, WarmUpRunsItsCountRoundedUp)
{
    struct Case {
        const char* count;
        int updates;
    } cases[] = {{"2.5", 3}, {"2", 2}, {"0.3", 1}, {"0", 0}, {"-4", 0}};
    for (const Case& c : cases) {
        TParticleFixture fx;
        // One particle per update: the count tells the updates.
        CParticleSystem* system = fx.Load(ParticleModel(
            "count=\"100\"", kPointSource, std::string("start_upd=\"") + c.count + "\" start_dt=\"0.1\""));
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->GetParticleCount(), c.updates) << c.count;
        if (c.updates > 0) {
            // The front particle is the oldest. It was born in the first warm-up update and
            // stepped in each one, so 2.5 rounds up to 3 updates and an age of 0.3.
            EXPECT_FLOAT_EQ(system->GetParticles().front()->age, 0.1f * static_cast<float>(c.updates)) << c.count;
        }
    }
    // A damaged count can't stall loading.
    TParticleFixture fx;
    // The warning is written during Load, so the capture has to begin before it.
    testing::internal::CaptureStderr();
    CParticleSystem* system = fx.Load(ParticleModel("count=\"1\"", kPointSource, "start_upd=\"1e30\" start_dt=\"0\""));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("start_upd 1e30 lies outside 0 .. 1000: 1000 is used"),
              std::string::npos);
    ASSERT_NE(system, nullptr);
}

// Warm-up is limited by the particle steps it takes as well as by its number of rounds, so a large
// population can't make loading take too long.
TEST(CParticleSystem, TheLargestWarmUpEndsAfterItsShareOfWorkAndTheDemosRunsWhole)
{
    {
        // 1000 rounds of 16384 particles refilled at once: 16 million steps.
        TParticleFixture fx;
        testing::internal::CaptureStderr();
        CParticleSystem* system = fx.Load(ParticleModel("count=\"16384\" instant_emit=\"true\"", kPointSource,
                                                        "start_upd=\"1000\" start_dt=\"0.05\""));
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_NE(system, nullptr);
        EXPECT_NE(said.find("particles: p: warm-up ends after "), std::string::npos) << said;
        // Cutting the warm-up short leaves the population whole; only the number of rounds
        // shrinks.
        EXPECT_EQ(system->GetParticleCount(), CParticleSystem::kMaxLiveParticles);
        // Each round stepped every particle: the rounds run are the work's share.
        const float rounds = system->GetParticles().front()->age / 0.05f;
        // At least one round must have run. The comparison with 0.5 instead of 1 leaves room for
        // rounding in the division.
        EXPECT_GT(rounds, 0.5f);
        // The bound allows one full round beyond kMaxWarmUpSteps, since a round that crosses the
        // limit may still be finished.
        EXPECT_LT(rounds * CParticleSystem::kMaxLiveParticles,
                  static_cast<float>(CParticleSystem::kMaxWarmUpSteps + CParticleSystem::kMaxLiveParticles));
    }
    // The demo's falling leaves warm up all their 40 rounds.
    TParticleFixture fx;
    // The animator reads from the sandbox's assets directory, so the description and the two
    // binary files are copied there before loading.
    for (const char* file : {"particles/leaves.xml", "particles/wind.bin", "particles/glow_points.bin"})
        fx.render.sandbox.Dir().Write(std::string("assets/") + file,
                                      ReadFileBytes(SourceDir() / "data/assets" / file));
    testing::internal::CaptureStderr();
    fx.animator.Load("particles/leaves.xml", false);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("warm-up"), std::string::npos) << said;
    auto* leaves = SafeCast<CParticleSystem>(fx.animator.GetModel("leaves"));
    ASSERT_NE(leaves, nullptr);
    EXPECT_FALSE(leaves->IsEmpty());
}

TEST(CParticleSystem, LifetimeHandleGivesEveryParticleThatLife)
{
    TParticleFixture fx;
    CParticleSystem* system = fx.Load(ParticleModel("count=\"5\"", kPointSource));
    ASSERT_NE(system, nullptr);
    system->Update(0.1f);
    system->Update(0.1f);
    // Two particles are alive already when the handle is set, so the check of all three shows that
    // it reaches the living as well as the newborn.
    system->lifetime.Set(3);
    system->Update(0.1f);
    ASSERT_EQ(system->GetParticleCount(), 3);
    for (const auto& p : system->GetParticles())
        EXPECT_EQ(p->life, 3);
    EXPECT_EQ(Emitter(*system).GetParams()->life.value, 3);
    // The spread is cleared along with the value being set; otherwise later births would still
    // vary around 3.
    EXPECT_EQ(Emitter(*system).GetParams()->life.spread, 0);
}

TEST(CParticleSystem, ClearEmptiesTheSystemWhileItIsSet)
{
    TParticleFixture fx;
    CParticleSystem* system = fx.Load(ParticleModel("count=\"5\" instant_emit=\"true\"", kPointSource));
    ASSERT_NE(system, nullptr);
    system->Update(0.1f);
    ASSERT_EQ(system->GetParticleCount(), 5);
    system->clear.Set(1);
    // While the handle is set, the instant burst is held back too; without that the second update
    // would show 5 again.
    EXPECT_EQ(Counts(*system, {0.1f, 0.1f}), (std::vector<int>{0, 0}));
    system->clear.Set(0.5f);
    // 0.5 doesn't count as set, so emission resumes and the burst brings back all 5 in one update.
    EXPECT_EQ(Counts(*system, {0.1f}), (std::vector<int>{5}));
}

TEST(CParticleSystem, StopEmissionLetsTheLiveParticlesRunOut)
{
    TParticleFixture fx;
    CParticleSystem* system = fx.Load(ParticleModel(
        "count=\"4\" instant_emit=\"true\"", R"(<SOURCE type="point"/><CREATOR><LIFETIME val="1"/></CREATOR>)"));
    ASSERT_NE(system, nullptr);
    system->Update(0.5f);
    // Called through CAnimModel, the way code that knows the model only by its base type reaches
    // it.
    static_cast<CAnimModel*>(system)->StopEmission();
    EXPECT_EQ(Emitter(*system).emission.Get(), 0);
    // With a life of 1 the particles are 0.75 old after the first step and still alive, then 1.25
    // and gone, with no refill although instant_emit is on.
    EXPECT_EQ(Counts(*system, {0.25f, 0.5f}), (std::vector<int>{4, 0}));
}

TEST(CParticleSystem, ShapeWithoutAPointBearsNoParticle)
{
    TParticleFixture fx;
    CParticleSystem* system = fx.Load(ParticleModel(
        "count=\"3\" instant_emit=\"true\"", R"(<SOURCE type="point" x="-1" y="50"/><CREATOR><LIFETIME val="9"/></CREATOR>)"));
    ASSERT_NE(system, nullptr);
    system->Update(0.1f);
    // A point at x = -1 yields no place to be born, so even an instant burst leaves the system
    // empty instead of putting particles there.
    EXPECT_EQ(system->GetParticleCount(), 0);
    // A point shape moved by its handle emits from the new place.
    SafeCast<CVectorHandle>(fx.animator.GetHandle("p.src.pos"))->Set(TVec2(40, 50));
    system->Update(0.1f);
    ASSERT_EQ(system->GetParticleCount(), 3);
    // CREATOR gives no velocity, so the particle still stands at its birth place after being
    // stepped.
    EXPECT_EQ(system->GetParticles().front()->x, 40);
}

TEST(CParticleSystem, DescriptionWithoutSourceOrCreatorMakesNothing)
{
    TParticleFixture fx;
    testing::internal::CaptureStderr();
    CParticleSystem* system = fx.Load(ParticleModel("count=\"3\"", R"(<SOURCE type="cloud"/><CREATOR/>)"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cloud"), std::string::npos);
    ASSERT_NE(system, nullptr);
    system->Update(0.1f);
    EXPECT_EQ(system->GetParticleCount(), 0);
    // Here there is no EMITTER element at all, so Update and Render must both cope with a system
    // that has no emitter.
    system = fx.Load(R"(<MODEL type="part_system" id="p"><PARTICLE geometry="sprite" texture="dot"/></MODEL>)");
    ASSERT_NE(system, nullptr);
    system->Update(0.1f);
    system->Render();
    EXPECT_TRUE(system->IsEmpty());
}

TEST(CParticleSystem, PopulationIsHeldToTheLimit)
{
    TParticleFixture fx;
    // 1e12 is more than a 32-bit integer holds, so the count must be limited before it is used as
    // one.
    CParticleSystem* system = fx.Load(ParticleModel("count=\"1e12\" instant_emit=\"true\"", kPointSource));
    ASSERT_NE(system, nullptr);
    system->Update(0.1f);
    // A second update checks that the full system doesn't grow past the limit on a refill.
    system->Update(0.1f);
    EXPECT_EQ(system->GetParticleCount(), CParticleSystem::kMaxLiveParticles);
}

// Of several EMITTER elements the last one of a known type wins. The one of type "other" is passed
// over and leaves the second in place.
TEST(CParticleSystem, LaterEmitterReplacesTheFirstAndItsHandles)
{
    TParticleFixture fx;
    CParticleSystem* system = fx.Load(R"(<MODEL type="part_system" id="p">
        <EMITTER type="simple" count="1"><SOURCE type="point" x="1"/><CREATOR><LIFETIME val="9"/></CREATOR></EMITTER>
        <EMITTER type="simple" count="7" instant_emit="true"><SOURCE type="circle" x="2" r="0"/>
            <CREATOR r="5"><LIFETIME val="9"/></CREATOR></EMITTER>
        <EMITTER type="other" count="99"/>
        <PARTICLE geometry="sprite" texture="dot"/></MODEL>)");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(fx.animator.GetFloat("p.emission"), 7);
    EXPECT_EQ(fx.animator.GetFloat("p.r"), 5);
    EXPECT_NE(fx.animator.GetHandle("p.src.r"), nullptr);
    system->Update(0.1f);
    EXPECT_EQ(system->GetParticleCount(), 7);
    // The circle has radius 0, so the birth place is exactly its centre and x can be compared for
    // equality.
    EXPECT_EQ(system->GetParticles().front()->x, 2);
    // The live particles go with their emitter.
    system->SetEmitter(std::make_unique<CParticleEmitterSimple>(system));
    EXPECT_TRUE(system->IsEmpty());
    EXPECT_EQ(fx.animator.GetHandle("p.src"), nullptr);
    // The handle path still exists, but now answers for the new emitter, which has no count.
    EXPECT_EQ(fx.animator.GetFloat("p.emission"), 0);
}

// With a direction surface, a particle's velocity is the offset from its place to the target of
// the cell it is in, so it slows down as it comes near.
TEST(CParticleSystem, DirectionSurfaceSteersParticlesToTheirCellTargets)
{
    TParticleFixture fx;
    // Every cell points at cell (5, 5), the canvas point (500, 500).
    fx.WriteGrid("grids/flow.bin", "kind vectors\nrect 0 1000 0 1000\nsize 10 10\nfill 5 5\n");
    CParticleSystem* system = fx.Load(ParticleModel(
        "count=\"2\"", R"(<SOURCE type="point" x="100" y="200"/><CREATOR><LIFETIME val="10"/></CREATOR>)",
        "dir_surface=\"grids/flow.bin\""));
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->directionSurface, nullptr);
    system->Update(0.5f);
    const CParticle& p = *system->GetParticles().front();
    // From (100, 200) to (500, 500) the offset is 400 across and 300 down, taken as units per
    // second.
    EXPECT_EQ(p.vx, 400);
    EXPECT_EQ(p.vy, 300);
    // Arrived (and held still): it ages a quarter of its life per second more.
    CParticle& arrived = *system->GetParticles().front();
    // Half a unit beside the target still counts as arrived.
    arrived.x = 500.5f;
    arrived.y = 500;
    arrived.vx = arrived.vy = 0;
    float before = p.age;
    system->Update(0.5f);
    // Besides the step of 0.5 it ages 10 * 0.5 * 0.25 = 1.25, so 1.75 in all. The particle added
    // by this update joins behind, so the front is still the same one.
    EXPECT_FLOAT_EQ(system->GetParticles().front()->age, before + 0.5f + 10 * 0.5f * 0.25f);
}

TEST(CParticleSystem, UnreadableSurfaceIsLeftOut)
{
    TParticleFixture fx;
    testing::internal::CaptureStderr();
    CParticleSystem* system = fx.Load(ParticleModel("count=\"2\"", kPointSource, "dir_surface=\"grids/none.bin\""));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("grids/none.bin"), std::string::npos);
    ASSERT_NE(system, nullptr);
    // The failed surface costs only the steering: the model itself is loaded and the pointer stays
    // null.
    EXPECT_EQ(system->directionSurface, nullptr);
}

TEST(CParticleSystem, TransFadesTheDrawnAlpha)
{
    TParticleFixture fx;
    // Both colour keys are equal, so the colour doesn't depend on the particle's age.
    CParticleSystem* system = fx.Load(ParticleModel("count=\"2\" instant_emit=\"true\"", R"(<SOURCE type="point"/>
        <CREATOR><LIFETIME val="9"/><COLOR><VAL t="0" a="200" r="10" g="20" b="30"/><VAL t="1" a="200" r="10" g="20" b="30"/></COLOR></CREATOR>)"));
    ASSERT_NE(system, nullptr);
    system->Update(0.1f);
    system->trans.Set(0.5f);
    fx.render.device->draws.clear();
    fx.animator.Render();
    ASSERT_EQ(fx.render.device->draws.size(), 1u);
    const auto& draw = fx.render.device->draws[0];
    // Two particles of four vertices each share a single draw.
    ASSERT_EQ(draw.vertices.size(), 8u);
    EXPECT_EQ(draw.mode, kQuadList);
    for (const SVertex& v : draw.vertices)
        EXPECT_EQ(v.color, 0x640A141Eu);
}

TEST(CParticleSystem, AdditiveDrawingRestoresNormalBlending)
{
    for (bool add : {false, true}) {
        TParticleFixture fx;
        CParticleSystem* system =
            fx.Load(ParticleModel("count=\"1\"", kPointSource, "", add ? "render=\"add\"" : ""));
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->additive, add);
        system->Update(0.1f);
        // The context starts in the opposite mode, so the draw comes out right only if Render sets
        // the blend mode itself in both cases.
        RenderContext->SetBlendMode(add ? 0 : 1);
        fx.render.device->draws.clear();
        system->Render();
        ASSERT_EQ(fx.render.device->draws.size(), 1u);
        EXPECT_EQ(fx.render.device->draws[0].blendMode, add ? 1 : 0);
        // The mode is checked both in the context and on the device, since a context that was
        // reset without the device following would spoil the next draw.
        EXPECT_EQ(RenderContext->state.blendMode, 0);
        EXPECT_EQ(fx.render.device->current.blendMode, 0);
    }
}

TEST(CParticleSystem, QuadIsThePictureScaledTurnedAndFlipped)
{
    TParticleFixture fx;
    // The angle is given as 0 because a CREATOR without ANGLE starts at 1, which would turn the
    // quad.
    CParticleSystem* system = fx.Load(ParticleModel("count=\"1\"", R"(<SOURCE type="point" x="100" y="50"/>
        <CREATOR><LIFETIME val="9"/><ANGLE val="0"/><SCALE val="2"/></CREATOR>)"));
    ASSERT_NE(system, nullptr);
    system->Update(0.1f);
    system->Render();
    EXPECT_EQ(fx.render.device->draws.back().mode, kQuadList);
    const auto& v = fx.render.device->draws.back().vertices;
    ASSERT_EQ(v.size(), 4u);
    // One quad as a sprite's strip: top left, top right, bottom left, bottom right.
    const float xs[4] = {92, 108, 92, 108}, ys[4] = {42, 42, 58, 58};
    const float us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(v[i].y, ys[i]) << i;
        EXPECT_EQ(v[i].u, us[i]) << i;
        EXPECT_EQ(v[i].v, vs[i]) << i;
    }
    // A flipped particle mirrors its picture; a turned one turns its corners.
    system->GetParticles().front()->flipped = true;
    system->GetParticles().front()->angle = kPi / 2;
    system->Render();
    // Taken anew from the latest draw; v belongs to the earlier one and isn't used after the
    // second Render.
    const auto& w = fx.render.device->draws.back().vertices;
    EXPECT_EQ(w[0].u, 1);
    EXPECT_EQ(w[1].u, 0);
    // The picture's top left corner (−8, −8 from the centre) turned a quarter.
    EXPECT_NEAR(w[0].x, 100 + 8, 1e-4f);
    EXPECT_NEAR(w[0].y, 50 - 8, 1e-4f);
}

// Every particle of a draw, turned, scaled, flipped or not, is drawn as the
// template's two triangles moved by its own transform, in its colour with the
// alpha faded by the system's "trans": the triangles of its quad hold the very
// vertices of the template's (0, 1, 2) and (0, 2, 5), whatever their order.
TEST(CParticleSystem, EveryQuadIsTheTemplateThroughItsParticlesTransform)
{
    TParticleFixture fx;
    // A picture wider than high shows x and y kept apart.
    fx.render.WritePng("dot.png", 12, 6, [](int, int) { return 0xFFFFFFFFu; });
    CParticleSystem* system = fx.Load(ParticleModel("count=\"5\" instant_emit=\"true\"", kPointSource));
    ASSERT_NE(system, nullptr);
    system->Update(0.1f);
    ASSERT_EQ(system->GetParticleCount(), 5);
    // The values cover a plain particle, places left of the canvas, negative angles and ones
    // beyond a full turn, a scale of 0, and alphas that are odd, 1 and 0.
    const struct {
        float x, y, angle, scale;
        uint32_t color;
        bool flipped;
    } cases[] = {{100, 50, 0, 1, 0xFF102030u, false},     {-7.5f, 300.25f, 0.7f, 2.5f, 0x80FFFFFFu, true},
                 {640, 384, -2.2f, 0.3f, 0x01000000u, false}, {0.1f, 0.2f, 9.4f, 1, 0xC8804020u, true},
                 {1280, 768, kPi, 0, 0x00FFFFFFu, true}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        CParticle& p = *system->GetParticles()[i];
        p.x = cases[i].x;
        p.y = cases[i].y;
        p.angle = cases[i].angle;
        p.scale = cases[i].scale;
        p.color = cases[i].color;
        p.flipped = cases[i].flipped;
    }
    system->trans.Set(0.5f);
    system->Render();
    const auto& draw = fx.render.device->draws.back();
    EXPECT_EQ(draw.mode, kQuadList);
    ASSERT_EQ(draw.vertices.size(), 20u);
    // Each quad of 4 vertices is expanded to two triangles, so 5 quads give 30 vertices.
    const std::vector<SVertex> drawn = draw.Triangles();
    ASSERT_EQ(drawn.size(), 30u);
    // The cast relies on the model's geometry="sprite". The template is read by index up to 5.
    const SVertex* quad = static_cast<CParticleGeometrySprite*>(system->GetGeometry())->quad;
    auto same = [](const SVertex& a, const SVertex& b) {
        // The tolerance is 1e-5 up to a magnitude of 1 and grows with the value beyond it: about
        // 0.0064 at x = 640.
        auto near = [](float p, float q) { return std::abs(p - q) <= 1e-5f * std::max(1.0f, std::abs(q)); };
        return near(a.x, b.x) && near(a.y, b.y) && a.z == b.z && a.color == b.color && a.u == b.u && a.v == b.v;
    };
    // The two triangles share the diagonal from vertex 0 to vertex 2.
    const int kTemplateTriangles[2][3] = {{0, 1, 2}, {0, 2, 5}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        TMatrix4 m;
        m.SetTransform(cases[i].scale, cases[i].angle, cases[i].x, cases[i].y);
        // Halving as an integer matches a trans of 0.5 with the fraction cut off: 0xFF becomes 127
        // and 0x01 becomes 0.
        const uint32_t alpha = (cases[i].color >> 24) / 2;
        for (int t = 0; t < 2; ++t) {
            // Quads are drawn in the order of GetParticles, six vertices each: particle 2,
            // triangle 1 starts at 6 * 2 + 3 = 15.
            const SVertex* triangle = &drawn[6 * i + 3 * static_cast<size_t>(t)];
            for (int k : kTemplateTriangles[t]) {
                SVertex expected;
                const TVec4 at = m.Transform(TVec4(quad[k].x, quad[k].y, 0, 1));
                expected.x = at.x;
                expected.y = at.y;
                expected.z = 0;
                expected.color = (cases[i].color & 0xFFFFFFu) | alpha << 24;
                expected.u = cases[i].flipped ? 1 - quad[k].u : quad[k].u;
                expected.v = quad[k].v;
                // Each comparison adds 0 or 1. A sum of 0 means the vertex is missing and 2 that
                // it was drawn twice. At scale 0 the corners coincide and only u and v tell them
                // apart.
                const int matches = same(triangle[0], expected) + same(triangle[1], expected) +
                                    same(triangle[2], expected);
                EXPECT_EQ(matches, 1) << "particle " << i << " triangle " << t << " template vertex " << k;
            }
        }
    }
}

TEST(CParticleSystem, RandomFlipsDrawOnePerParticle)
{
    TParticleFixture fx;
    CParticleSystem* system = fx.Load(ParticleModel("count=\"200\" instant_emit=\"true\"", kPointSource, "",
                                                    "rnd_flip=\"true\""));
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->GetGeometry()->randomFlip);
    // Seeding right before the burst makes the draws the same on each run.
    EngineSrand(17);
    system->Update(0.1f);
    int flipped = 0;
    for (const auto& p : system->GetParticles())
        flipped += p->flipped;
    // About 100 flips are expected from 200 even draws, with a standard deviation near 7, so these
    // bounds leave more than five deviations on both sides.
    EXPECT_GT(flipped, 60);
    EXPECT_LT(flipped, 140);

    // Reused from the pool, a flipped particle stays flipped whatever the
    // draw, while an unflipped one is flipped by about half of the draws.
    for (bool before : {true, false}) {
        for (const auto& p : system->GetParticles())
            p->flipped = before;
        // The flags are written while the particles live, so they go into the pool with them and
        // are still there when the next burst takes them out.
        system->RetireAll();
        system->Update(0.1f);
        ASSERT_EQ(system->GetParticles().size(), 200u);
        int now = 0;
        for (const auto& p : system->GetParticles())
            now += p->flipped;
        if (before) {
            EXPECT_EQ(now, 200);
        } else {
            EXPECT_GT(now, 60);
            EXPECT_LT(now, 140);
        }
    }
}

TEST(CParticleSystem, DemoDescriptionsLoadAndRun)
{
    TParticleFixture fx;
    std::filesystem::copy(SourceDir() / "data/assets/particles", fx.render.sandbox.Dir().Path() / "assets/particles",
                          std::filesystem::copy_options::recursive);
    // One description file holds both models, which are then fetched by their ids.
    fx.animator.Load("particles/leaves.xml", false);
    auto* leaves = SafeCast<CParticleSystem>(fx.animator.GetModel("leaves"));
    auto* glow = SafeCast<CParticleSystem>(fx.animator.GetModel("glow"));
    ASSERT_NE(leaves, nullptr);
    ASSERT_NE(glow, nullptr);
    // The warm-up has filled the sky with leaves already; the wind steers them.
    EXPECT_GT(leaves->GetParticleCount(), 10);
    ASSERT_NE(leaves->directionSurface, nullptr);
    EXPECT_TRUE(SafeCast<CParticleGizmoExtImage>(glow->GetEmitter()->GetSource())->grid.GetPoints().size() > 50);
    // 60 steps of 0.05 make 3 seconds, time for the glow to build up its population.
    for (int i = 0; i < 60; ++i)
        fx.animator.Update(0.05f);
    EXPECT_GT(glow->GetParticleCount(), 20);
    fx.render.device->draws.clear();
    fx.animator.Render();
    // Each system puts all its particles into one draw, so two systems give two.
    EXPECT_EQ(fx.render.device->draws.size(), 2u);

    // The hidden-object dust rises from a folding item.
    fx.render.WritePng("item.png", 40, 40, [](int, int) { return 0xFFFFFFFFu; });
    fx.Load(R"(<MODEL type="hog_sprite" id="item" texture="item" x="300" y="300" particle_texture="particles/spark"
        emiter_script="particles/hog_dust.xml"/>)");
    auto* hog = SafeCast<CHogSpriteModel>(fx.animator.GetModel("item"));
    ASSERT_NE(hog, nullptr);
    hog->state.Set(1);
    hog->progress.Set(0.2f);
    for (int i = 0; i < 10; ++i)
        fx.animator.Update(0.05f);
    // The dust system belongs to the item, not to the animator's models, and is reached through
    // its particles member.
    auto* dust = SafeCast<CParticleSystem>(hog->particles.get());
    ASSERT_NE(dust, nullptr);
    ASSERT_GT(dust->GetParticleCount(), 5);
    float vy = 0;
    for (const auto& p : dust->GetParticles())
        vy += p->vy;
    // y grows downwards, so a negative sum means that the dust as a whole moves up, even if single
    // particles don't.
    EXPECT_LT(vy, 0);
}
