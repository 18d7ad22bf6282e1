#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "animation/CFlashLightModel.h"
#include "animation/CSkyModels.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {
// A render sandbox with a 200 × 50 picture; each model gets a lit glow of its own.
struct TSkyRenderFixture {
    TRenderSandbox render;
    TTexture picture{200, 50, kTextureManaged};
    std::vector<std::unique_ptr<CHighlight>> glows;
    CAnimator animator;
    // A model of kind T on the picture, drawn twice, with a glow, hidden or not.
    template <class T>
    std::unique_ptr<T> Make(bool visible)
    {
        auto model = std::make_unique<T>(&animator, "m");
        model->SetTexture(TSafePointer<TTexture*>(&picture));
        TXmlNode node("MODEL");
        node.AddAttribute("x", "640");
        node.AddAttribute("y", "100");
        node.AddAttribute("twice", "true");
        node.Flush();
        model->LoadXml(node);
        auto& glow = glows.emplace_back(std::make_unique<CHighlight>(1, 0.5f, 0.5f));
        glow->visible = true;
        glow->glowLevel = 1;
        model->SetHighlight(glow.get());
        model->visible = visible;
        return model;
    }
    size_t Draws() const { return render.device->draws.size(); }
};
} // namespace

TEST(CSkyModelsRender, LayerDrawsItsBandOnceWhateverItsFlags)
{
    TSkyRenderFixture fx;
    for (bool visible : {true, false}) {
        auto layer = fx.Make<CSkyLayerModel>(visible);
        size_t before = fx.Draws();
        layer->Render();
        ASSERT_EQ(fx.Draws(), before + 1) << visible;
        const auto& draw = fx.render.device->draws.back();
        EXPECT_EQ(draw.blendMode, 0);  // no glow pass
        // The band spans the canvas around its x.
        ASSERT_EQ(draw.vertices.size(), 4u);
        float left = std::min(draw.vertices[0].x, draw.vertices[1].x);
        float right = std::max(draw.vertices[2].x, draw.vertices[3].x);
        EXPECT_FLOAT_EQ(left, 0);
        EXPECT_FLOAT_EQ(right, 1280);
    }
}

TEST(CSkyModelsRender, CloudAndLightDrawLikeSprites)
{
    TSkyRenderFixture fx;
    struct Case {
        bool visible;
        size_t draws;  // twice, then the glow
    } cases[] = {{true, 3}, {false, 1}};
    for (const Case& c : cases) {
        auto cloud = fx.Make<CSkyCloudModel>(c.visible);
        size_t before = fx.Draws();
        cloud->Render();
        EXPECT_EQ(fx.Draws() - before, c.draws) << "cloud " << c.visible;

        auto light = fx.Make<CFlashLightModel>(c.visible);
        before = fx.Draws();
        light->Render();
        EXPECT_EQ(fx.Draws() - before, c.draws) << "light " << c.visible;
        // Drawn at all or not, the light counts as on screen.
        EXPECT_TRUE(light->rendered);
        light->Update(0);
        EXPECT_FALSE(light->rendered);
    }
}
