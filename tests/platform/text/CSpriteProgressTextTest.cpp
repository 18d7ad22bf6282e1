/*
 * Checks how a progress text reveals itself through a clipper window whose rectangle follows the
 * degree, and how that clipper is shared with the host window. LoadXml sets the model up,
 * AttachToWindow puts the clipper under the host, and Update recomputes its rectangle. Model and
 * host may die in either order, and both orders are tested.
 */
#include <gtest/gtest.h>

#include <memory>

#include "animation/CSpriteProgressText.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "engine/window/TWindow.h"
#include "platform/headless/THeadlessDevice.h"
#include "tests/platform/text/TextTestEnv.h"

namespace {

class CSpriteProgressTextTest : public ::testing::Test {
protected:
    CSpriteProgressTextTest()
    {
        TRender::Create();
        RenderContext->CreateDevice(std::make_unique<THeadlessDevice>());
    }
    ~CSpriteProgressTextTest() override { TRender::Destroy(); }

    // A null vert leaves the attribute out, which is a different case from giving it a value.
    std::unique_ptr<CSpriteProgressText> Model(const char* vert)
    {
        auto model = std::make_unique<CSpriteProgressText>(nullptr, "progress", false);
        TXmlNode node("MODEL");
        node.AddAttribute("text", "Loading");
        node.AddAttribute("font", "JakobC");
        node.AddAttribute("size", "28");
        node.AddAttribute("w", "200");
        node.AddAttribute("h", "40");
        node.AddAttribute("x", "640");
        node.AddAttribute("y", "384");
        node.AddAttribute("degree", "0.25");
        if (vert)
            node.AddAttribute("vert", vert);
        node.Flush();
        model->LoadXml(node);
        return model;
    }

    TTextTestEnv env;
};

} // namespace

TEST_F(CSpriteProgressTextTest, ClipperUncoversTheFractionOnceAttached)
{
    auto model = Model("true");
    EXPECT_TRUE(model->IsKindOf(CText::ClassId()));
    // The attribute and the field run opposite ways: vert "true" gives vertical false, and leaving
    // it out gives true.
    EXPECT_FALSE(model->vertical);
    // Never attached: the clipper keeps the default window rectangle.
    model->Update(0);
    EXPECT_EQ(model->GetClipper()->GetRect(), TRect(0, 0, 1280, 768));

    TWindow host;
    model->AttachToWindow(&host);
    // The text's texture: 256 × 64, centred on (640, 384).
    EXPECT_EQ(model->fullRect, TRect(0, 0, 256, 64));
    // Attaching places the clipper without an Update. The left edge is 640 - 128 = 512, and a
    // quarter of 256 adds 64, so the right edge is 576; the height stays whole.
    EXPECT_EQ(model->GetClipper()->GetRect(), TRect(512, 352, 576, 416));
    model->degree.Set(1);
    model->Update(0);
    // At degree 1 the full 256 is uncovered, 512 to 768.
    EXPECT_EQ(model->GetClipper()->GetRect(), TRect(512, 352, 768, 416));
    EXPECT_EQ(host.GetChildren().size(), 1u);
    // The dying model must take its clipper out of the host's children.
    model.reset();
    EXPECT_TRUE(host.GetChildren().empty());
}

TEST_F(CSpriteProgressTextTest, AbsentVertFillsFromTheBottom)
{
    auto model = Model(nullptr);
    EXPECT_TRUE(model->vertical);
    EXPECT_FLOAT_EQ(model->degree.Get(), 0.25f);
}

TEST_F(CSpriteProgressTextTest, HostDyingFirstTakesTheClipperSafely)
{
    auto model = Model("true");
    auto host = std::make_unique<TWindow>();
    model->AttachToWindow(host.get());
    host.reset();
    // The host destroyed its child, so the model's pointer has to be cleared; the Update and the
    // destruction below run without a clipper.
    EXPECT_EQ(model->GetClipper(), nullptr);
    model->Update(0);
    model.reset();
}
