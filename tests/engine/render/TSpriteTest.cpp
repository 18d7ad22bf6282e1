#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "engine/util/TRandom.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {

// A managed texture of w × h whose every texel has the given alpha, except
// texel (x0, y0), which gets alpha0.
std::unique_ptr<TTexture> Picture(int w, int h, int alpha, int x0 = -1, int y0 = -1, int alpha0 = 0)
{
    auto t = std::make_unique<TTexture>(w, h, kTextureManaged);
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {255, 255, 255, uint8_t(x == x0 && y == y0 ? alpha0 : alpha)});
    t->CopyImageToRect(rgba.data(), 0, 0, w, h);
    return t;
}

struct SpriteFixture : ::testing::Test {
    TRenderSandbox env;
};

using TSpriteTest = SpriteFixture;

}  // namespace

TEST_F(TSpriteTest, QuadIsCentredWithIntegerHalvesAndPivotMovesIt)
{
    auto odd = Picture(5, 3, 255);
    TSprite s;
    s.SetTexture(odd.get());
    EXPECT_EQ(s.vertices[0].x, -2);  // bottom-left
    EXPECT_EQ(s.vertices[0].y, 1);
    EXPECT_EQ(s.vertices[3].x, 2);   // top-right
    EXPECT_EQ(s.vertices[3].y, -1);
    EXPECT_FLOAT_EQ(s.vertices[1].u, 0.5f / 5);  // half-texel inset
    EXPECT_FLOAT_EQ(s.vertices[0].v, 1 - 0.5f / 3);

    auto even = Picture(4, 2, 255);
    TSprite p;
    p.SetTexture(even.get());
    p.x = 100, p.y = 50;
    p.SetCenter(0, 0);
    EXPECT_EQ(p.bufferData[1].x, 100);  // top-left corner at the position
    EXPECT_EQ(p.bufferData[1].y, 50);
    p.SetCenter(2, 1);
    EXPECT_EQ(p.bufferData[1].x, 98);
}

TEST_F(TSpriteTest, TargetsUseWholeCoordinatesAndSourceRectSelectsPixels)
{
    TTexture target(64, 32, kTextureTarget);
    TSprite s;
    s.SetTexture(&target);
    EXPECT_EQ(s.vertices[1].u, 0);
    EXPECT_EQ(s.vertices[2].u, 1);
    s.SetSourceRect(16, 8, 48, 24);
    EXPECT_EQ(s.GetWidth(), 32);
    EXPECT_EQ(s.GetHeight(), 16);
    EXPECT_FLOAT_EQ(s.vertices[1].u, 0.25f);
    EXPECT_FLOAT_EQ(s.vertices[0].v, 0.75f);

    // A damaged sheet item with corners at the ends of the int range: the
    // sizes are held to that range instead of overflowing.
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    s.SetSourceRect(lo, lo, hi, hi);
    EXPECT_EQ(s.GetWidth(), hi);
    EXPECT_EQ(s.GetHeight(), hi);
    s.SetSourceRect(hi, 0, lo, lo);
    EXPECT_EQ(s.GetWidth(), lo);
    EXPECT_EQ(s.GetHeight(), lo);
}

TEST_F(TSpriteTest, AlphaIsClampedAndColourKeepsSpriteAlphaOnRebuild)
{
    auto t = Picture(4, 4, 255);
    TSprite s;
    s.SetTexture(t.get());
    s.SetAlpha(1.5f);
    EXPECT_EQ(s.vertices[0].color, 0xFFFFFFFFu);
    s.SetAlpha(-0.2f);
    EXPECT_EQ(s.bufferData[0].color, 0x00FFFFFFu);
    // NaN (a damaged description's "nan") is transparent, never carried on.
    s.SetAlpha(1);
    s.SetAlpha(std::nanf(""));
    EXPECT_EQ(s.alpha, 0);
    EXPECT_EQ(s.bufferData[0].color, 0x00FFFFFFu);
    s.SetAlpha(0.5f);
    s.SetColor(1, 0.5f, 0, 1);
    EXPECT_EQ(s.vertices[2].color, 0xFFFF7F00u);
    s.RebuildQuad();
    EXPECT_EQ(s.vertices[2].color, 0x7FFF7F00u);
}

TEST_F(TSpriteTest, FlipSwapsCoordinatesOnceAndSourceRectShowsUnflipped)
{
    auto t = Picture(4, 4, 255);
    TSprite s;
    s.SetTexture(t.get());
    float left = s.vertices[1].u, right = s.vertices[3].u;
    s.SetFlip(true, false);
    EXPECT_EQ(s.vertices[1].u, right);
    s.SetFlip(true, false);
    EXPECT_EQ(s.vertices[1].u, right);
    s.SetSourceRect(0, 0, 4, 4);
    EXPECT_TRUE(s.TestFlags(kSpriteFlipX));
    EXPECT_EQ(s.vertices[1].u, 0);
    EXPECT_NE(left, 0);
}

TEST_F(TSpriteTest, HitTestWithAlphaWantsAFullyOpaqueTexel)
{
    auto t = Picture(8, 8, 255, 5, 3, 254);
    TSprite s;
    s.SetTexture(t.get());
    s.x = 104, s.y = 104;  // covers 100..108
    s.Transform();
    EXPECT_TRUE(s.HitTest(TPoint(102, 102), true));
    EXPECT_FALSE(s.HitTest(TPoint(105, 103), true));  // texel (5, 3) has alpha 254
    EXPECT_TRUE(s.HitTest(TPoint(105, 103), false));
    EXPECT_FALSE(s.HitTest(TPoint(99, 103), false));
    EXPECT_FALSE(s.HitTest(TPoint(109, 103), false));

    t->Unload();  // unreadable: the texture answers alpha 1
    EXPECT_FALSE(s.HitTest(TPoint(102, 102), true));
    EXPECT_TRUE(s.HitTest(TPoint(102, 102), false));
}

TEST_F(TSpriteTest, DrawSetsBlendAndFilterAndSendsTheTransformedStrip)
{
    auto t = Picture(4, 4, 255);
    TSprite s;
    s.SetTexture(t.get());
    s.SetBlendMode(1);
    s.x = 10, s.y = 20;
    s.Transform();
    s.Draw();
    s.angle = kPi / 2;
    s.Transform();
    s.Draw();
    ASSERT_EQ(env.device->draws.size(), 2u);
    const auto& first = env.device->draws[0];
    EXPECT_EQ(first.mode, kTriangleStrip);
    EXPECT_EQ(first.blendMode, 1);
    EXPECT_EQ(first.filter, 0);
    EXPECT_EQ(first.texture, t->GetHandle());
    EXPECT_EQ(first.vertices[1].x, 8);
    EXPECT_EQ(first.vertices[1].y, 18);
    EXPECT_EQ(env.device->draws[1].filter, 1);  // rotated: smoothed
    EXPECT_NEAR(env.device->draws[1].vertices[1].x, 12, 1e-4);

    TSprite none;
    none.Draw();
    t->Unload();
    s.Draw();
    EXPECT_EQ(env.device->draws.size(), 2u);
}

TEST_F(TSpriteTest, TransformMovesEveryVertexByTheFullMatrix)
{
    // Whatever shortcut the transform takes, each vertex lands where the
    // sprite's full 4 × 4 matrix puts it, unrotated or not.
    struct TCase {
        float angle, sx, sy;
        bool snap;
    } cases[] = {{0, 1, 1, false}, {0, -2, 0.5f, false}, {0.7f, 1.5f, 1, false}, {-2.1f, 1, -1, true},
                 {0, 1.25f, 1.25f, true}};
    auto t = Picture(6, 4, 255);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.angle);
        TSprite s;
        s.SetTexture(t.get());
        s.SetCenter(1, 3);
        if (c.snap)
            s.EnablePixelSnap();
        s.x = 100.6f, s.y = -20.3f;
        s.angle = c.angle, s.sx = c.sx, s.sy = c.sy;
        s.Transform();
        TMatrix4 m;
        m.SetTransform(c.angle, s.x, s.y, c.sx, c.sy);
        for (int i = 0; i < 4; ++i) {
            TVec4 p = m.Transform(TVec4(s.vertices[i].x, s.vertices[i].y, 0, 1));
            if (c.snap)
                p.x = std::trunc(p.x), p.y = std::trunc(p.y);
            EXPECT_FLOAT_EQ(s.bufferData[i].x, p.x);
            EXPECT_FLOAT_EQ(s.bufferData[i].y, p.y);
            EXPECT_EQ(s.bufferData[i].z, 0);
            EXPECT_EQ(s.bufferData[i].u, s.vertices[i].u);
            EXPECT_EQ(s.bufferData[i].color, s.vertices[i].color);
        }
        for (int k = 0; k < 16; ++k)
            EXPECT_FLOAT_EQ(s.matrix.m[k], m.m[k]);
    }
}

TEST_F(TSpriteTest, TiledSpriteRepeatsAcrossTheCanvasAndScrollsModuloFiveWidths)
{
    auto t = Picture(256, 4, 255);
    TTiledSprite s;
    s.SetTexture(t.get());
    EXPECT_EQ(s.vertices[0].x, -640);
    EXPECT_EQ(s.vertices[3].x, 640);
    EXPECT_FLOAT_EQ(s.vertices[3].u, 5 * (1 - 0.5f / 256));
    s.Transform();
    s.Scroll(1380);  // 1380 − 1280 = 100
    EXPECT_FLOAT_EQ(s.bufferData[1].u, s.vertices[1].u + 100.0f / 256);
    TTiledSprite empty;
    empty.Scroll(10);
}

TEST_F(TSpriteTest, FoldSlidesTheTopDownAndClampsTheBandAtTheBottom)
{
    auto t = Picture(64, 100, 255);
    THogSprite s;
    s.SetTexture(t.get());
    s.x = 200, s.y = 150;  // 100..200 down
    s.Transform();
    s.SplitForFold();
    s.foldMode = 1;
    EXPECT_FLOAT_EQ(s.bandHeight, 25);
    EXPECT_EQ(s.bufferData[5].color >> 24, 0u);  // the top fades in
    s.foldAmount = 0.5f;
    s.UpdateFold();
    EXPECT_FLOAT_EQ(s.bufferData[4].y, 150);
    EXPECT_FLOAT_EQ(s.bufferData[2].y, 175);
    s.foldAmount = 0.9f;
    s.UpdateFold();
    EXPECT_FLOAT_EQ(s.bufferData[4].y, 190);
    EXPECT_FLOAT_EQ(s.bufferData[2].y, 200);  // band's lower edge clamped
    EXPECT_FLOAT_EQ(s.bufferData[2].v, s.bufferData[0].v);
    s.Draw();
    ASSERT_EQ(env.device->draws.size(), 1u);
    EXPECT_EQ(env.device->draws[0].vertices.size(), 6u);

    EngineSrand(1);
    TPoint p;
    s.RandomOpaquePoint(p);
    EXPECT_GE(p.x, 168);
    EXPECT_LE(p.x, 232);
    EXPECT_GE(p.y, 190);
    EXPECT_LE(p.y, 200);
}

TEST_F(TSpriteTest, StatesSentOnlyOnChangeStillReachEveryDraw)
{
    // The context spares the device repeated states; each draw must still be
    // recorded with its own, whatever happened to the device in between.
    auto a = Picture(4, 4, 255), b = Picture(8, 8, 255);
    TSprite sa, sb;
    sa.SetTexture(a.get());
    sb.SetTexture(b.get());
    sb.SetBlendMode(1);
    const TRect region{0, 0, 2, 2};
    TSafePointer<TTexture*> part(b.get());
    part.tag = &region;
    TSprite sc;
    sc.SetTexture(part);
    auto& draws = env.device->draws;
    sa.Draw();
    sa.Draw();
    sb.Draw();
    // Glyphs switch the device's blend behind the sprites' backs.
    RenderContext->SetGlyphBlend(true);
    SVertex glyph[4];
    RenderContext->DrawVertices(glyph, 4, kTriangleStrip);
    RenderContext->SetGlyphBlend(false);
    sb.Draw();
    sc.Draw();
    sb.Draw();
    // States set on the device itself, then told to the context.
    env.device->SetTexture(0);
    env.device->SetBlendMode(0);
    env.device->SetTextureTransform(0.5f, 0.5f, 0, 0);
    RenderContext->ForgetDeviceStates();
    sb.Draw();
    // A reset may leave any texture on the device.
    RenderContext->Reset(false);
    env.device->SetTexture(0);
    sb.Draw();
    struct TWant {
        TTextureHandle texture;
        int blend;
        float su;
    } want[] = {{a->GetHandle(), 0, 1}, {a->GetHandle(), 0, 1}, {b->GetHandle(), 1, 1}, {b->GetHandle(), 2, 1},
                {b->GetHandle(), 1, 1}, {b->GetHandle(), 0, 0.25f}, {b->GetHandle(), 1, 1},
                {b->GetHandle(), 1, 1}, {b->GetHandle(), 1, 1}};
    ASSERT_EQ(draws.size(), std::size(want));
    for (size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(draws[i].texture, want[i].texture);
        EXPECT_EQ(draws[i].blendMode, want[i].blend);
        EXPECT_EQ(draws[i].texTransform[0], want[i].su);
        EXPECT_EQ(draws[i].texTransform[1], want[i].su);
    }
}
