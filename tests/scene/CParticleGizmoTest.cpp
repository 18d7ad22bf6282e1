/*
 * Checks the shapes that particles are born from or fly to: each answers random points inside its
 * area, and (-1, -1) when it finds none. The simple shapes are loaded from single XML elements,
 * the others through a whole particle system with pictures, layers or grids on disk. The points
 * come from the engine's global random generator, so the tests that depend on its draws seed it
 * first, and two helpers find a seed or count the draws taken.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TAssetMap.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/TRandom.h"
#include "scene/particles/CParticle.h"
#include "scene/particles/CParticleEmitter.h"
#include "scene/particles/CParticleGizmo.h"
#include "tests/scene/ParticleTestSupport.h"

namespace {

// A SOURCE element with the given attributes.
struct TShapeElement {
    TXmlNode node{"SOURCE"};
    TShapeElement(std::initializer_list<std::pair<const char*, const char*>> attributes)
    {
        for (const auto& [key, value] : attributes)
            node.AddAttribute(key, value);
        node.Flush();
    }
};

// A seed whose first draw is the generator's largest value.
uint32_t SeedDrawingMax()
{
    // The search ends only when a seed fits. It leaves the generator one draw past that largest
    // value, so a caller has to seed again before using the result.
    for (uint32_t seed = 0;; ++seed) {
        EngineSrand(seed);
        if (EngineRand() == kRandMax)
            return seed;
    }
}

// The draws a call took from the generator: where the draws that follow it
// appear in a replay of the seed.
template <class F>
int DrawsTaken(uint32_t seed, F call)
{
    // Runs the call on a fresh seed, notes the next four draws, then replays the seed and looks
    // for those four. After a call that took 100 draws they stand at replay[100] to replay[103],
    // so the answer is 100. It is -1 if they do not appear within the 1000 replayed draws.
    EngineSrand(seed);
    call();
    // Four draws in a row rather than one, since a single value could well turn up earlier by
    // chance.
    std::vector<int> next(4);
    for (int& v : next)
        v = EngineRand();
    EngineSrand(seed);
    std::vector<int> replay(1000);
    for (int& v : replay)
        v = EngineRand();
    auto at = std::search(replay.begin(), replay.end(), next.begin(), next.end());
    return at == replay.end() ? -1 : static_cast<int>(at - replay.begin());
}

} // namespace

TEST(CParticleGizmo, KindsAnswerTheirClassChain)
{
    for (const char* type : {"circle", "point", "rect", "image", "extended_img", "light_source"}) {
        // The second argument chooses between a source, named "src", and a destination, named
        // "dest".
        auto shape = MakeParticleGizmo(type, true, nullptr);
        ASSERT_NE(shape, nullptr) << type;
        EXPECT_EQ(shape->GetName(), "src");
        EXPECT_TRUE(shape->IsKindOf(CParticleGizmo::ClassId()));
        EXPECT_TRUE(shape->IsKindOf(CHandle::ClassId()));
        EXPECT_NE(shape->FindByPath("pos"), nullptr);
    }
    EXPECT_TRUE(MakeParticleGizmo("rect", true, nullptr)->IsKindOf(CParticleGizmoRect::ClassId()));
    EXPECT_FALSE(MakeParticleGizmo("rect", true, nullptr)->IsKindOf(CParticleGizmoCircle::ClassId()));
    // Destinations take the four plain kinds only.
    EXPECT_EQ(MakeParticleGizmo("circle", false, nullptr)->GetName(), "dest");
    EXPECT_EQ(MakeParticleGizmo("extended_img", false, nullptr), nullptr);
    EXPECT_EQ(MakeParticleGizmo("light_source", false, nullptr), nullptr);
    // An unknown type gives null even as a source.
    EXPECT_EQ(MakeParticleGizmo("cloud", true, nullptr), nullptr);
}

TEST(CParticleGizmo, CircleOfRadiusZeroAnswersItsPosition)
{
    CParticleGizmoCircle circle("src", nullptr);
    TShapeElement e({{"type", "circle"}, {"x", "100"}, {"y", "100"}, {"r", "0"}});
    circle.LoadXml(e.node);
    EngineSrand(5);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(circle.GetRandomPoint(), TVec2(100, 100));
    // A circle without r has radius 0 too; one with a radius stays inside its square.
    TShapeElement wide({{"x", "10"}, {"r", "20"}});
    // Loading again replaces the old values: y is not given here, so it goes from 100 back to 0,
    // and the points lie around (10, 0).
    circle.LoadXml(wide.node);
    for (int i = 0; i < 200; ++i) {
        TVec2 p = circle.GetRandomPoint();
        // Only the enclosing square is checked, not the distance from the centre.
        ASSERT_LE(std::abs(p.x - 10), 20);
        ASSERT_LE(std::abs(p.y), 20);
    }
}

TEST(CParticleGizmo, RectanglePointsFillItsAreaInTenThousandthSteps)
{
    CParticleGizmoRect rect("src", nullptr);
    TShapeElement e({{"x", "10"}, {"left", "0"}, {"top", "0"}, {"right", "50"}, {"bottom", "20"}});
    rect.LoadXml(e.node);
    EngineSrand(9);
    float minX = 1e9f, maxX = -1e9f;
    for (int i = 0; i < 2000; ++i) {
        TVec2 p = rect.GetRandomPoint();
        // The position is added to the edges: x runs from 10 + 0 up to, but not including, 10 +
        // 50.
        ASSERT_GE(p.x, 10);
        ASSERT_LT(p.x, 60);
        ASSERT_GE(p.y, 0);
        ASSERT_LT(p.y, 20);
        // Turns a point back into its step number: x = 35 gives 25 / 50 * 10000 = 5000. It has to
        // be whole, apart from float rounding.
        float steps = (p.x - 10) / 50 * 10000;
        ASSERT_NEAR(steps, std::round(steps), 0.01f);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    // Within one unit of either end, so the points are not bunched in the middle.
    EXPECT_LT(minX, 11);
    EXPECT_GT(maxX, 59);
}

TEST(CParticleGizmo, PictureAnswersOpaquePixelsAndGivesUpOnATransparentOne)
{
    TParticleFixture fx;
    // Opaque in the left half only.
    fx.render.WritePng("half.png", 16, 8, [](int x, int) { return x < 8 ? 0xFFFFFFFFu : 0xFFFFFF00u; });
    fx.render.WritePng("clear.png", 8, 8, [](int, int) { return 0xFFFFFF00u; });
    CParticleGizmoTexture picture("src", nullptr, nullptr);
    TShapeElement half({{"x", "100"}, {"y", "50"}, {"texture", "half"}});
    picture.LoadXml(half.node);
    EngineSrand(2);
    for (int i = 0; i < 200; ++i) {
        TVec2 p = picture.GetRandomPoint();
        // The 16 × 8 picture is centred on (100, 50) and covers 92 to 108 and 46 to 54; its opaque
        // left half ends at 100.
        ASSERT_GE(p.x, 92);
        ASSERT_LT(p.x, 100);
        ASSERT_GE(p.y, 46);
        ASSERT_LT(p.y, 54);
    }
    // No opaque pixel: 50 tries of two draws each, then no point.
    TShapeElement clear({{"x", "100"}, {"y", "50"}, {"texture", "clear"}});
    picture.LoadXml(clear.node);
    TVec2 answer;
    // The draws are counted as well as the answer, which shows that the search really gives up
    // after its 50 tries.
    EXPECT_EQ(DrawsTaken(4, [&] { answer = picture.GetRandomPoint(); }), 100);
    EXPECT_EQ(answer, TVec2(-1, -1));
}

TEST(CParticleGizmo, PictureDrawOfOneStaysInsideTheRegion)
{
    TParticleFixture fx;
    // The region is the transparent left pixel; its opaque neighbour lies outside it.
    fx.render.WritePng("pair.png", 2, 1, [](int x, int) { return x == 0 ? 0xFFFFFF00u : 0xFFFFFFFFu; });
    TTextureRegion region;
    region.texture = fx.render.manager->sharedMap->GetTexture("pair");
    region.right = region.bottom = 1;
    CParticleGizmoTexture picture("src", nullptr, nullptr);
    picture.texture.SetRegion("pair", region);
    // The first draw is 32767: a column of exactly the region's width unless held inside.
    uint32_t seed = SeedDrawingMax();
    // Seeded again because the search has already used up the draw it was looking for.
    EngineSrand(seed);
    // No point is the right answer: had column 1 been read, the opaque neighbour would have given
    // one.
    EXPECT_EQ(picture.GetRandomPoint(), TVec2(-1, -1));
}

TEST(CParticleGizmo, BatchPictureTakesItsLayerAndIgnoresXY)
{
    TParticleFixture fx;
    fx.render.WritePng("view/sheet.png", 64, 64, [](int, int) { return 0xFFFFFFFFu; });
    fx.render.sandbox.Dir().Write("assets/view/batch.xml", R"(<BATCH name="sheet" w="64" h="64">
        <ITEM id="leaf" left="8" top="4" right="48" bottom="24"/></BATCH>)");
    fx.render.sandbox.Dir().Write("assets/view/layers.xml", R"(<LAYER tex="leaf" x="200" y="100" w="40" h="20"/>)");
    TLayeredImage layers(fx.render.manager->sharedMap.get());
    layers.Load("view/");
    // The animator gets only the address of this local, which has to be set before the model is
    // loaded and finds its layer.
    fx.animator.layeredImage = &layers;
    CParticleSystem* system = fx.Load(ParticleModel(
        "count=\"1\"", R"(<SOURCE type="image" batch="true" texture="leaf" x="5" y="5"/><CREATOR/>)"));
    ASSERT_NE(system, nullptr);
    auto* picture = SafeCast<CParticleGizmoTexture>(system->GetEmitter()->GetSource());
    ASSERT_NE(picture, nullptr);
    // The centre of the layer at (200, 100) with size 40 × 20. The element's own x and y of 5 have
    // no effect.
    EXPECT_EQ(picture->pos.Get(), TVec2(220, 110));
    // The place of the item within the sheet, which differs from its place on the screen.
    EXPECT_EQ(picture->texture.GetRect(), TRect(8, 4, 48, 24));
    TVec2 p = picture->GetRandomPoint();
    EXPECT_GE(p.x, 200);
    EXPECT_LT(p.x, 240);
    EXPECT_GE(p.y, 100);
    EXPECT_LT(p.y, 120);
    // The layers are declared after the fixture and so are destroyed before it; clearing here lets
    // the models go while the layers still exist.
    fx.animator.Clear();
}

TEST(CParticleGizmo, GridSourceEmitsFromItsPoints)
{
    TParticleFixture fx;
    // Ten by five cells over 100 × 50 are 10 × 10 each, so cell (3, 2) stands for the point (30,
    // 20), the only one with a value.
    fx.WriteGrid("grids/star.bin", "kind points\nrect 0 100 0 50\nsize 10 5\ncell 3 2 200\n");
    CParticleSystem* system = fx.Load(ParticleModel(
        "count=\"5\"", R"(<SOURCE type="extended_img" file="grids/star.bin"/><CREATOR><LIFETIME val="9"/></CREATOR>)"));
    ASSERT_NE(system, nullptr);
    for (int i = 0; i < 5; ++i)
        system->Update(0.01f);
    ASSERT_EQ(system->GetParticleCount(), 5);
    // Born at the cell's point, and without speed they stay there.
    for (const auto& p : system->GetParticles())
        EXPECT_EQ(TVec2(p->x, p->y), TVec2(30, 20));
}

TEST(CParticleGizmo, LightSourcePicksOpaquePointsOfItsSpritesOnly)
{
    TParticleFixture fx;
    fx.render.WritePng("clear.png", 8, 8, [](int, int) { return 0xFFFFFF00u; });
    CParticleSystem* system = fx.Load(R"(<MODEL type="sprite" id="lamp" texture="dot" x="300" y="200"/>
        <MODEL type="sprite" id="dark" texture="clear" x="50" y="50"/>)" +
        ParticleModel("count=\"1\"", R"(<SOURCE type="light_source" min_alpha="10">
            <SUB id="lamp"/><SUB id="missing"/><SUB id="p"/></SOURCE><CREATOR/>)"));
    ASSERT_NE(system, nullptr);
    auto* lights = SafeCast<CParticleGizmoLightFly>(system->GetEmitter()->GetSource());
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->minAlpha, 10);
    // Of the three ids only "lamp" leads to a sprite that is kept; the others are left out of the
    // list.
    ASSERT_EQ(lights->sprites.size(), 1u);
    CParticleLight particle;
    // Besides answering a point, the call notes in the particle which sprite it came from.
    TVec2 p = lights->RandomLightPoint(particle);
    // The 8 × 8 dot centred on (300, 200) reaches 4 to each side.
    EXPECT_GE(p.x, 296);
    EXPECT_LT(p.x, 304);
    EXPECT_GE(p.y, 196);
    EXPECT_LT(p.y, 204);
    EXPECT_EQ(particle.GetSource(), fx.animator.GetModel("lamp"));
    // Only transparent sprites: 50 tries, then no point.
    lights->sprites.assign(1, TSafePointer<CHandle*>(fx.animator.GetModel("dark")));
    EXPECT_EQ(lights->RandomLightPoint(particle), TVec2(-1, -1));
    // The particle still held "lamp" from the call before, so a failed search has to reset it.
    EXPECT_EQ(particle.GetSource(), nullptr);
    // No sprite at all (or one that is gone): no point, nothing read past the list.
    lights->sprites.clear();
    EXPECT_EQ(lights->GetRandomPoint(), TVec2(-1, -1));
    lights->sprites.assign(1, TSafePointer<CHandle*>(fx.animator.GetModel("lamp")));
    // The list keeps its one entry, but the sprite behind the safe pointer is gone, so this
    // differs from the empty list above.
    fx.animator.RemoveModel("lamp", true);
    EXPECT_EQ(lights->GetRandomPoint(), TVec2(-1, -1));
}
