#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/TTextureRef.h"
#include "engine/render/TBackSprite.h"
#include "engine/render/TTexture.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {

TTextureRegion Region(int l, int t, int r, int b)
{
    TTextureRegion region;
    region.left = l;
    region.top = t;
    region.right = r;
    region.bottom = b;
    return region;
}

// Smallest and largest x of quad q (0 left, 1 right) of the transformed vertices.
std::pair<float, float> Span(const TBackSprite& s, int q)
{
    float lo = 1e9f, hi = -1e9f;
    for (int i = q * 4; i < q * 4 + 4; ++i) {
        lo = std::min(lo, s.bufferData[i].x);
        hi = std::max(hi, s.bufferData[i].x);
    }
    return {lo, hi};
}

}   // namespace

TEST(TBackSprite, HalvesFromRegionsSpanTheCanvasEdgeToEdge)
{
    // A left part 1000 wide and a right strip stored turned: 768 along the
    // sheet's x (its height on screen), 280 along y (its width on screen).
    TTextureRegion left = Region(0, 0, 1000, 768), right = Region(10, 20, 778, 300);
    TBackSprite back(left, right);
    back.x = 640;
    back.y = 384;
    back.Transform();
    EXPECT_EQ(Span(back, 0), std::make_pair(0.0f, 1000.0f));
    EXPECT_EQ(Span(back, 1), std::make_pair(1000.0f, 1280.0f));
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(back.bufferData[i].y, i % 2 == 0 ? 768.0f : 0.0f) << i;
    }
    // The right quad's top-left corner samples (R.right, R.top), its
    // bottom-right (R.left, R.bottom): the sheet's x axis runs up the screen.
    EXPECT_FLOAT_EQ(back.bufferData[5].u, 778 / 1024.0f);
    EXPECT_FLOAT_EQ(back.bufferData[5].v, 20 / 1024.0f);
    EXPECT_FLOAT_EQ(back.bufferData[6].u, 10 / 1024.0f);
    EXPECT_FLOAT_EQ(back.bufferData[6].v, 300 / 1024.0f);
    EXPECT_FLOAT_EQ(back.bufferData[0].v, 768 / 1024.0f);
}

TEST(TBackSprite, WithoutRegionsTwoFullQuadsOverlapAndOverlapIsNoHit)
{
    TBackSprite back;
    back.x = 640;
    back.y = 384;
    back.Transform();
    EXPECT_EQ(Span(back, 0), std::make_pair(0.0f, 1024.0f));
    EXPECT_EQ(Span(back, 1), std::make_pair(256.0f, 1280.0f));
    EXPECT_TRUE(back.HitTest(TPoint(100, 300), false));
    EXPECT_TRUE(back.HitTest(TPoint(1200, 300), false));
    EXPECT_FALSE(back.HitTest(TPoint(600, 300), false));
    EXPECT_FALSE(back.HitTest(TPoint(100, 800), false));
}

TEST(TBackSprite, AlphaReachesAllEightVertices)
{
    TBackSprite back;
    back.SetAlpha(2.0f);
    EXPECT_EQ(back.bufferData[7].color, 0xFFFFFFFFu);
    back.SetAlpha(0.5f);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(back.bufferData[i].color >> 24, 127u) << i;
    EXPECT_EQ(back.alpha, 0.5f);
}

TEST(TBackSprite, DrawsRightHalfFirstWithNormalBlending)
{
    TRenderSandbox env;
    TBackSprite back;
    auto left = env.manager->CreateTexture(64, 64, kTextureManaged, "");
    auto right = env.manager->CreateTexture(32, 32, kTextureManaged, "");
    back.SetTextures(left, right);
    back.SetBlendMode(1);
    back.Transform();
    back.Draw();
    ASSERT_EQ(env.device->draws.size(), 2u);
    EXPECT_EQ(env.device->draws[0].texture, right->GetHandle());
    EXPECT_EQ(env.device->draws[1].texture, left->GetHandle());
    EXPECT_EQ(env.device->draws[0].blendMode, 0);
    EXPECT_EQ(env.device->draws[0].vertices.size(), 4u);

    TBackSprite empty;
    empty.Draw();   // no textures: nothing drawn
    EXPECT_EQ(env.device->draws.size(), 2u);
}
