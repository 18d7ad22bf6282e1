/*
 * Renders a highlight over a four-vertex strip and reads back what the recording device was asked
 * to draw. The fixture owns the texture and the vertices, and the highlight is given pointers to
 * both, so a test can compare the drawn alpha with the one left in the owner's buffer. Alpha is
 * the top byte of a vertex colour.
 */
#include <gtest/gtest.h>

#include "animation/CHighlight.h"
#include "engine/render/TTexture.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {
// A strip of four vertices of one alpha, drawn with a blank texture.
struct TGlowFixture {
    TRenderSandbox render;
    TTexture texture{8, 8, kTextureManaged};
    TVertexBuffer quad;
    TGlowFixture(uint8_t alpha)
    {
        quad.Create(4);
        for (int i = 0; i < 4; ++i)
            quad.data[i].color = (static_cast<uint32_t>(alpha) << 24) | 0xFFFFFFu;
    }
    size_t Draws() const { return render.device->draws.size(); }
    uint8_t DrawnAlpha() const { return static_cast<uint8_t>(render.device->draws.back().vertices[0].color >> 24); }
};
} // namespace

TEST(CHighlightRender, GlowScalesTheOwnersAlphaAndRestoresIt)
{
    TGlowFixture fx(128);
    CHighlight h(1, 0.5f, 0.5f);
    h.AddGeometry(TSafePointer<TTexture*>(&fx.texture), &fx.quad, 1, 4);
    h.visible = true;
    h.glowLevel = 0.5f;
    h.Render();
    ASSERT_EQ(fx.Draws(), 1u);
    EXPECT_EQ(fx.DrawnAlpha(), 64);
    EXPECT_EQ(fx.render.device->draws.back().blendMode, 1);
    EXPECT_EQ(fx.render.device->draws.back().vertices.size(), 4u);
    // The owner's vertices must come out unchanged at 128; if the 64 stayed in them, the next
    // Render would start from it and the glow would fade.
    EXPECT_EQ(fx.quad.data[3].color >> 24, 128u);
}

TEST(CHighlightRender, LevelsOutsideTheByteAreClamped)
{
    for (float level : {2.0f, -1.0f}) {
        TGlowFixture fx(200);
        CHighlight h(3, 0.5f, 0.5f);
        h.AddGeometry(TSafePointer<TTexture*>(&fx.texture), &fx.quad, 1, 4);
        h.visible = true;
        h.glowLevel = level;
        h.Render();
        ASSERT_EQ(fx.Draws(), 1u);
        // 200 × 2 = 400 would wrap to 144 in a byte, and 200 × -1 is below zero; clamping gives
        // 255 and 0.
        EXPECT_EQ(fx.DrawnAlpha(), level > 0 ? 255 : 0) << level;
        EXPECT_EQ(fx.quad.data[0].color >> 24, 200u);
    }
}

TEST(CHighlightRender, RemovedOrTexturelessGeometryIsNotDrawn)
{
    TGlowFixture fx(255);
    CHighlight h(1, 0.5f, 0.5f);
    h.visible = true;
    h.glowLevel = 1;
    h.AddGeometry(TSafePointer<TTexture*>(), &fx.quad, 1, 4);
    h.Render();
    EXPECT_EQ(fx.Draws(), 0u);
    h.AddGeometry(TSafePointer<TTexture*>(&fx.texture), &fx.quad, 1, 4);
    // Removal goes by vertex buffer: the quad was added twice, and one call leaves no item.
    h.RemoveGeometry(&fx.quad);
    EXPECT_TRUE(h.items.empty());
    h.Render();
    EXPECT_EQ(fx.Draws(), 0u);
}
