#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "animation/CAnimator.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "scene/SceneModels.h"
#include "scene/fog/CFog.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {

// An element of that tag with the attributes given as XML text.
struct TElement {
    TXmlNode node;
    TElement(const char* tag, std::initializer_list<std::pair<const char*, const char*>> attributes)
        : node(tag)
    {
        for (const auto& [key, value] : attributes)
            node.AddAttribute(key, value);
        node.Flush();
    }
};

// A FOG element over (100, 50)-(500, 250), as the fog visual loads it.
std::unique_ptr<CFog> LoadFog(CAnimator& animator, std::initializer_list<std::pair<const char*, const char*>> a)
{
    auto fog = std::make_unique<CFog>(&animator, "fog");
    fog->SetTexture("fog.png");
    fog->SetRect(100, 50, 500, 250);
    TElement e("FOG", a);
    fog->LoadFog(e.node);
    return fog;
}

// The colour's alpha byte.
int Alpha(const SVertex& v) { return static_cast<int>(v.color >> 24); }

} // namespace

TEST(CFog, FogElementWithoutAttributesTakesTheDefaults)
{
    TRenderSandbox render;
    CAnimator animator;
    auto fog = LoadFog(animator, {});
    EXPECT_EQ(fog->GetTexture().GetName(), "fog.png");
    EXPECT_EQ(fog->dir, "right");
    EXPECT_FLOAT_EQ(fog->speed, 85);
    EXPECT_FLOAT_EQ(fog->borderX, 0.35f);
    EXPECT_FLOAT_EQ(fog->borderY, 0.35f);
    EXPECT_FLOAT_EQ(fog->trans, 1);
    ASSERT_EQ(fog->GetLayers().size(), 2u);
    const CFog::SLayer& first = *fog->GetLayers()[0];
    const CFog::SLayer& second = *fog->GetLayers()[1];
    EXPECT_FLOAT_EQ(first.dx, -85.0f / 10000);
    EXPECT_FLOAT_EQ(first.dy, 0);
    EXPECT_EQ(first.innerAlpha, 255);
    EXPECT_FLOAT_EQ(second.dx, 7 * -85.0f / 10000);
    EXPECT_EQ(second.innerAlpha, 127);
    // White: the outer corners transparent, the inner ones at the layer's alpha.
    // The inner rectangle's quad is vertices 0..3 (top right, top left, bottom
    // right, bottom left), the top band's 4..7 (outer left, outer right, inner
    // left, inner right).
    const SVertex& innerTopLeft = first.vertices.data[1];
    EXPECT_EQ(innerTopLeft.color, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(innerTopLeft.x, 100 + 400 * 0.35f);
    EXPECT_FLOAT_EQ(innerTopLeft.y, 50 + 200 * 0.35f);
    EXPECT_FLOAT_EQ(innerTopLeft.u, 0.35f);
    const SVertex& outerTopLeft = first.vertices.data[4];
    EXPECT_EQ(outerTopLeft.color, 0x00FFFFFFu);
    EXPECT_FLOAT_EQ(outerTopLeft.x, 100);
    EXPECT_FLOAT_EQ(outerTopLeft.y, 50);
    EXPECT_EQ(Alpha(second.vertices.data[0]), 127);
}

TEST(CFog, LayerCountSetsSpeedsAndHalvesTheAlphaPerLayer)
{
    CAnimator animator;
    struct Case {
        const char* layers;
        std::vector<float> speedFactors;
        std::vector<int> alphas;
    } cases[] = {
        {"1", {1}, {255}},
        {"2", {1, 7}, {255, 127}},
        {"3", {1, 3, 9}, {255, 127, 63}},
        {"4", {1, 1, 1, 1}, {255, 127, 63, 31}},
    };
    for (const Case& c : cases) {
        CFog fog(&animator, "fog");
        TElement e("MODEL", {{"dir", "up"}, {"speed", "100"}, {"layers", c.layers}, {"trans", "1"}, {"w", "200"},
                             {"h", "100"}, {"x", "300"}, {"y", "200"}});
        fog.LoadXml(e.node);
        ASSERT_EQ(fog.GetLayers().size(), c.alphas.size()) << c.layers;
        for (size_t i = 0; i < c.alphas.size(); ++i) {
            EXPECT_FLOAT_EQ(fog.GetLayers()[i]->dy, 0.01f * c.speedFactors[i]) << c.layers << " layer " << i;
            EXPECT_FLOAT_EQ(fog.GetLayers()[i]->dx, 0);
            EXPECT_EQ(fog.GetLayers()[i]->innerAlpha, c.alphas[i]) << c.layers << " layer " << i;
        }
        // x, y, w, h are the centre and size; missing numbers read as 0 (black, no border).
        const SVertex& outer = fog.GetLayers()[0]->vertices.data[4];
        EXPECT_FLOAT_EQ(outer.x, 200);
        EXPECT_FLOAT_EQ(outer.y, 150);
        EXPECT_EQ(fog.GetLayers()[0]->vertices.data[0].color, 0xFF000000u);
    }
}

TEST(CFog, DirectionsScrollTheirWayAndAnUnknownOneStandsStill)
{
    CAnimator animator;
    struct Case {
        const char* dir;
        float dx, dy;
    } cases[] = {{"up", 0, 1}, {"down", 0, -1}, {"left", 1, 0}, {"right", -1, 0}, {"sideways", 0, 0}, {"Up", 0, 0}};
    for (const Case& c : cases) {
        auto fog = LoadFog(animator, {{"dir", c.dir}, {"speed", "10000"}, {"layers", "1"}});
        const CFog::SLayer& layer = *fog->GetLayers()[0];
        EXPECT_FLOAT_EQ(layer.dx, c.dx) << c.dir;
        EXPECT_FLOAT_EQ(layer.dy, c.dy) << c.dir;
        fog->Update(0.25f);
        // The inner top-left corner's picture moves by a quarter picture per update, or not at all.
        EXPECT_FLOAT_EQ(layer.vertices.data[1].u, 0.35f + 0.25f * (c.dx < 0 ? 3 : c.dx)) << c.dir;
        EXPECT_FLOAT_EQ(layer.vertices.data[1].v, 0.35f + 0.25f * (c.dy < 0 ? 3 : c.dy)) << c.dir;
    }
}

TEST(CFog, ScrolledCoordinatesWrapAndKeepTheirShape)
{
    CAnimator animator;
    auto fog = LoadFog(animator, {{"dir", "left"}, {"speed", "1234"}, {"layers", "1"}});
    const CFog::SLayer& layer = *fog->GetLayers()[0];
    // An hour at 60 frames a second: unwrapped, u would have grown past 400.
    for (int i = 0; i < 3600 * 60; ++i)
        fog->Update(1.0f / 60);
    const float offset = layer.vertices.data[4].u;  // the outer top-left corner, u 0 as built
    EXPECT_GE(offset, 0);
    EXPECT_LT(offset, 1);
    // Every vertex moved by the same amount: the picture is the same, only shifted.
    for (int i = 0; i < CFog::kLayerVertices; ++i)
        EXPECT_NEAR(layer.vertices.data[i].u - offset, layer.baseU[static_cast<size_t>(i)], 1e-4) << i;
}

TEST(CFog, ZeroBorderLeavesTheSideBandsEmpty)
{
    CAnimator animator;
    CFog fog(&animator, "fog");
    TElement e("MODEL", {{"border_x", "0"}, {"border_y", "0.25"}, {"layers", "1"}, {"trans", "1"}, {"w", "400"},
                         {"h", "200"}, {"x", "300"}, {"y", "150"}});
    fog.LoadXml(e.node);
    const SVertex* v = fog.GetLayers()[0]->vertices.data;
    // The right band (vertices 8..11) and the left band (16..19) have no width.
    for (int band : {8, 16}) {
        float xs[4];
        for (int i = 0; i < 4; ++i)
            xs[i] = v[band + i].x;
        EXPECT_FLOAT_EQ(*std::min_element(xs, xs + 4), *std::max_element(xs, xs + 4)) << band;
    }
    // The top band keeps its height of a quarter.
    EXPECT_FLOAT_EQ(v[6].y - v[4].y, 50);
}

TEST(CFog, RenderDrawsEveryLayerSmoothedWithTheFogPicture)
{
    TRenderSandbox render;
    render.WritePng("fog.png", 16, 16, [](int, int) { return 0xFFFFFF80u; });
    CAnimator animator;
    auto fog = LoadFog(animator, {});
    fog->Update(0.5f);
    render.device->draws.clear();
    fog->Render();
    ASSERT_EQ(render.device->draws.size(), 2u);
    for (const auto& draw : render.device->draws) {
        EXPECT_EQ(draw.vertices.size(), 20u);
        EXPECT_EQ(draw.mode, kQuadList);
        EXPECT_EQ(draw.filter, 1);
        EXPECT_EQ(draw.blendMode, 0);
        EXPECT_NE(draw.texture, 0u);
    }
    // What is drawn is what the last update left.
    EXPECT_FLOAT_EQ(render.device->draws[1].vertices[0].u, fog->GetLayers()[1]->vertices.data[0].u);
    // The ten triangles of the frame, by their corners (whatever the order of
    // each one's corners): the inner rectangle (240, 120)-(360, 180) cut from
    // its top left to its bottom right, then the top, right, bottom and left
    // bands, each cut from the outer corner it ends at to the inner corner it
    // starts at.
    using TCorner = std::pair<long, long>;
    const TCorner otl{100, 50}, otr{500, 50}, obr{500, 250}, obl{100, 250};
    const TCorner itl{240, 120}, itr{360, 120}, ibr{360, 180}, ibl{240, 180};
    const TCorner expected[10][3] = {{itl, itr, ibr}, {itl, ibr, ibl}, {otl, otr, itl}, {itl, otr, itr},
                                     {otr, obr, itr}, {itr, obr, ibr}, {obr, obl, ibr}, {ibr, obl, ibl},
                                     {obl, otl, ibl}, {ibl, otl, itl}};
    const std::vector<SVertex> drawn = render.device->draws[0].Triangles();
    ASSERT_EQ(drawn.size(), 30u);
    for (size_t t = 0; t < 10; ++t) {
        std::vector<TCorner> got, want(expected[t], expected[t] + 3);
        for (size_t k = 0; k < 3; ++k)
            got.emplace_back(std::lround(drawn[3 * t + k].x), std::lround(drawn[3 * t + k].y));
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << "triangle " << t;
    }
}

TEST(CFog, AnimatorDescriptionMakesAFogModel)
{
    TRenderSandbox render;
    InstallSceneModels();
    render.sandbox.Dir().Write("assets/fog_test.xml",
                               "<ANIMATOR><MODEL type=\"fog\" id=\"mist\" texture=\"mist.png\" dir=\"down\" "
                               "speed=\"50\" layers=\"3\" x=\"640\" y=\"384\" w=\"1280\" h=\"768\" trans=\"0.5\"/>"
                               "</ANIMATOR>");
    CAnimator animator;
    animator.Load("fog_test.xml", false);
    auto* fog = dynamic_cast<CFog*>(animator.GetModel("mist"));
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->GetTexture().GetName(), "mist.png");
    ASSERT_EQ(fog->GetLayers().size(), 3u);
    EXPECT_EQ(fog->GetLayers()[0]->innerAlpha, 127);
    EXPECT_FLOAT_EQ(fog->GetLayers()[2]->dy, -0.005f * 9);
}

TEST(CFog, DamagedLayerCountsAreBounded)
{
    CAnimator animator;
    for (const char* layers : {"-3", "100000", "1e30"}) {
        CFog fog(&animator, "fog");
        TElement e("MODEL", {{"layers", layers}});
        testing::internal::CaptureStderr();
        fog.LoadXml(e.node);
        testing::internal::GetCapturedStderr();
        EXPECT_LE(fog.GetLayers().size(), static_cast<size_t>(CFog::kMaxLayers)) << layers;
    }
}
