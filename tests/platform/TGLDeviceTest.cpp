#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "tests/platform/GLTestContext.h"

namespace {

class TGLDeviceTest : public TGLPixelTest {};

}  // namespace

TEST_F(TGLDeviceTest, QuadCoversWholePixelsFromItsCorner)
{
    DrawSolidQuad(10, 20, 30, 40, 0xFFFF0000u);
    EXPECT_EQ(gl->Pixel(10, 20), 0xFFFF0000u);
    EXPECT_EQ(gl->Pixel(29, 39), 0xFFFF0000u);
    EXPECT_EQ(gl->Pixel(30, 39), 0xFF000000u);
    EXPECT_EQ(gl->Pixel(29, 40), 0xFF000000u);
    EXPECT_EQ(gl->Pixel(9, 20), 0xFF000000u);
    EXPECT_EQ(gl->Pixel(10, 19), 0xFF000000u);
}

TEST_F(TGLDeviceTest, FullCanvasClipKeepsTheCanvasFirstColumnAndRow)
{
    // The window tree clips the whole canvas from 0.01 (an edge on 0 cannot clip).
    DrawSolidQuad(0, 0, 1280, 768, 0xFF00FF00u);
    for (const auto& [x, y] : {std::pair{0, 0}, {0, 400}, {640, 0}, {1279, 767}})
        EXPECT_EQ(gl->Pixel(x, y), 0xFF00FF00u) << x << "," << y;
}

TEST_F(TGLDeviceTest, NormalAndAdditiveBlending)
{
    DrawSolidQuad(0, 0, 100, 100, 0xFFFFFFFFu);
    DrawSolidQuad(0, 0, 50, 100, 0x80FF0000u);  // half-transparent red over white
    DrawSolidQuad(200, 0, 300, 100, 0xFF640000u);
    RenderContext->SetBlendMode(1);
    DrawSolidQuad(200, 0, 300, 100, 0xFF643200u);  // adds (100, 50, 0)
    DrawSolidQuad(400, 0, 500, 100, 0x80C80000u);  // adds half of 200
    uint32_t over = gl->Pixel(10, 10);
    EXPECT_EQ((over >> 16) & 0xFF, 255u);
    EXPECT_NEAR(static_cast<int>((over >> 8) & 0xFF), 127, 1);
    EXPECT_EQ(gl->Pixel(60, 10), 0xFFFFFFFFu);
    EXPECT_EQ(gl->Pixel(210, 10), 0xFFC83200u);
    EXPECT_NEAR(static_cast<int>((gl->Pixel(410, 10) >> 16) & 0xFF), 100, 1);
}

TEST_F(TGLDeviceTest, ClipQuadLimitsDrawing)
{
    RenderContext->SetClip(TClipQuad(100, 100, 200, 150));
    DrawSolidQuad(0, 0, 1280, 768, 0xFF00FF00u);
    EXPECT_EQ(gl->Pixel(100, 100), 0xFF00FF00u);
    EXPECT_EQ(gl->Pixel(199, 149), 0xFF00FF00u);
    EXPECT_EQ(gl->Pixel(99, 120), 0xFF000000u);
    EXPECT_EQ(gl->Pixel(200, 120), 0xFF000000u);
    EXPECT_EQ(gl->Pixel(150, 99), 0xFF000000u);
    EXPECT_EQ(gl->Pixel(150, 150), 0xFF000000u);

    RenderContext->SetClip(TClipQuad(300, 300, 300, 400));
    DrawSolidQuad(0, 0, 1280, 768, 0xFF0000FFu);
    EXPECT_EQ(gl->Pixel(300, 350), 0xFF000000u);
    EXPECT_EQ(gl->Pixel(600, 600), 0xFF000000u);
}

TEST_F(TGLDeviceTest, ClipEdgeOnZeroDoesNotClipButOnePercentDoes)
{
    // The view moves world (−80..−20) onto screen pixels 20..79.
    TMatrix4 view;
    view.Translate(100, 100);
    RenderContext->SetTransforms(TMatrix4(), RenderContext->GetCanvasProjection(), view);
    RenderContext->SetClip(TClipQuad(0, 0, 50, 50));
    DrawSolidQuad(-80, -80, -20, -20, 0xFFFF0000u);
    EXPECT_EQ(gl->Pixel(30, 30), 0xFFFF0000u);

    gl->BeginFrame();
    RenderContext->SetTransforms(TMatrix4(), RenderContext->GetCanvasProjection(), view);
    RenderContext->SetClip(TClipQuad(0.01f, 0.01f, 50, 50));
    DrawSolidQuad(-80, -80, -20, -20, 0xFFFF0000u);
    EXPECT_EQ(gl->Pixel(30, 30), 0xFF000000u);
}

TEST_F(TGLDeviceTest, TexelsAreBgraAndRowZeroIsTheTop)
{
    TTextureHandle t = gl->device->CreateTexture(2, 2, kTextureManaged);
    ASSERT_NE(t, 0u);
    int pitch = 0;
    uint8_t* p = gl->device->LockTexture(t, pitch, true);
    ASSERT_NE(p, nullptr);
    const uint8_t texels[16] = {0, 0, 255, 255, 0, 255, 0, 255,     // top: red, green
                                255, 0, 0, 255, 255, 255, 255, 255};  // bottom: blue, white
    for (int row = 0; row < 2; ++row)
        std::memcpy(p + row * pitch, texels + row * 8, 8);
    gl->device->UnlockTexture(t);

    gl->device->SetTexture(t);
    SVertex v[4];
    const float xy[4][2] = {{0, 20}, {0, 0}, {20, 20}, {20, 0}};
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xy[i][0] + 100;
        v[i].y = xy[i][1] + 100;
        v[i].u = uv[i][0];
        v[i].v = uv[i][1];
    }
    RenderContext->DrawVertices(v, 4, kTriangleStrip);
    EXPECT_EQ(gl->Pixel(102, 102), 0xFFFF0000u);
    EXPECT_EQ(gl->Pixel(117, 102), 0xFF00FF00u);
    EXPECT_EQ(gl->Pixel(102, 117), 0xFF0000FFu);
    EXPECT_EQ(gl->Pixel(117, 117), 0xFFFFFFFFu);
    gl->device->SetTexture(0);
    gl->device->ReleaseTexture(t);
}

TEST_F(TGLDeviceTest, NestedTargetsRestoreTargetTransformsAndClip)
{
    TTextureHandle outer = gl->device->CreateTexture(64, 32, kTextureTarget);
    TTextureHandle inner = gl->device->CreateTexture(16, 16, kTextureTarget);
    RenderContext->SetClip(TClipQuad(0.01f, 0.01f, 640, 768));
    ASSERT_TRUE(RenderContext->PushRenderTargetHandle(outer, kTextureTarget, 64, 32));
    DrawSolidQuad(0, 0, 8, 4, 0xFFFF0000u);
    ASSERT_TRUE(RenderContext->PushRenderTargetHandle(inner, kTextureTarget, 16, 16));
    DrawSolidQuad(0, 0, 16, 16, 0xFF00FF00u);
    RenderContext->PopRenderTarget();
    DrawSolidQuad(60, 28, 64, 32, 0xFF0000FFu);  // back in the outer target's pixels
    RenderContext->PopRenderTarget();
    DrawSolidQuad(600, 0, 700, 10, 0xFFFFFFFFu);  // the screen's clip ends at 640

    int pitch = 0;
    const uint8_t* o = gl->device->LockTexture(outer, pitch, false);
    ASSERT_NE(o, nullptr);
    auto texel = [&](int x, int y) {
        const uint8_t* q = o + y * pitch + x * 4;
        return static_cast<uint32_t>(q[3]) << 24 | q[2] << 16 | q[1] << 8 | q[0];
    };
    EXPECT_EQ(texel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(texel(7, 3), 0xFFFF0000u);
    EXPECT_EQ(texel(8, 0), 0u);  // targets start transparent
    EXPECT_EQ(texel(63, 31), 0xFF0000FFu);
    EXPECT_EQ(texel(20, 20), 0u);
    gl->device->UnlockTexture(outer);
    const uint8_t* i = gl->device->LockTexture(inner, pitch, false);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i[4 * 17 + 1], 255);
    gl->device->UnlockTexture(inner);

    EXPECT_EQ(gl->Pixel(639, 5), 0xFFFFFFFFu);
    EXPECT_EQ(gl->Pixel(640, 5), 0xFF000000u);
}

TEST_F(TGLDeviceTest, ScreenFillOffLeavesTheScreensPixelsButFillsTargets)
{
    DrawSolidQuad(0, 0, 100, 100, 0xFF00FF00u);
    gl->device->SetScreenFill(false);
    DrawSolidQuad(0, 0, 50, 50, 0xFFFF0000u);
    gl->device->Clear(0xFF0000FFu);
    // A texture drawn into meanwhile gets its pixels, and the screen is still unfilled after it.
    TTextureHandle t = gl->device->CreateTexture(4, 4, kTextureTarget);
    ASSERT_TRUE(RenderContext->PushRenderTargetHandle(t, kTextureTarget, 4, 4));
    DrawSolidQuad(0, 0, 4, 4, 0xFFFF0000u);
    RenderContext->PopRenderTarget();
    DrawSolidQuad(0, 0, 50, 50, 0xFFFF0000u);
    EXPECT_EQ(gl->Pixel(10, 10), 0xFF00FF00u);
    EXPECT_EQ(gl->Pixel(200, 200), 0xFF000000u);
    int pitch = 0;
    const uint8_t* p = gl->device->LockTexture(t, pitch, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[2], 255);
    gl->device->UnlockTexture(t);

    gl->device->SetScreenFill(true);
    DrawSolidQuad(0, 0, 50, 50, 0xFFFF0000u);
    EXPECT_EQ(gl->Pixel(10, 10), 0xFFFF0000u);
}

TEST_F(TGLDeviceTest, TargetsKeepAlphaOfBlendedDrawing)
{
    TTextureHandle t = gl->device->CreateTexture(4, 4, kTextureTarget);
    ASSERT_TRUE(RenderContext->PushRenderTargetHandle(t, kTextureTarget, 4, 4));
    DrawSolidQuad(0, 0, 4, 4, 0x80FF0000u);
    RenderContext->PopRenderTarget();
    int pitch = 0;
    const uint8_t* p = gl->device->LockTexture(t, pitch, false);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p[3], 128, 1);  // src alpha + 0 · (1 − src alpha)
    EXPECT_NEAR(p[2], 128, 1);  // red weighted by its alpha
    gl->device->UnlockTexture(t);
}

namespace {

// A 1 × 1 texture of one colour (0xAARRGGBB).
TTextureHandle SolidTexture(TGLDevice& device, uint32_t argb)
{
    TTextureHandle t = device.CreateTexture(1, 1, kTextureManaged);
    int pitch = 0;
    if (uint8_t* p = device.LockTexture(t, pitch, true)) {
        std::memcpy(p, &argb, 4);  // little-endian: bytes B, G, R, A
        device.UnlockTexture(t);
    }
    return t;
}

// A quad of white vertices from (x0, y0) to (x1, y1) showing the bound texture.
void DrawTexturedQuad(float x0, float y0, float x1, float y1)
{
    SVertex v[4];
    const float xy[4][2] = {{x0, y1}, {x0, y0}, {x1, y1}, {x1, y0}};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xy[i][0];
        v[i].y = xy[i][1];
        v[i].u = v[i].v = 0.5f;
    }
    RenderContext->DrawVertices(v, 4, kTriangleStrip);
}

}  // namespace

TEST_F(TGLDeviceTest, RecordedDrawsKeepTheirOrderAcrossTexturesAndKinds)
{
    TTextureHandle red = SolidTexture(*gl->device, 0xFFFF0000u);
    TTextureHandle blue = SolidTexture(*gl->device, 0xFF0000FFu);
    int calls = gl->device->DrawCalls();
    // Overlapping draws alternating texture and kind: each later one must
    // cover the earlier ones where they overlap.
    gl->device->SetTexture(red);
    DrawTexturedQuad(0, 0, 40, 40);
    DrawTexturedQuad(100, 0, 140, 40);  // same texture and kind: one call with the first
    gl->device->SetTexture(blue);
    DrawTexturedQuad(20, 0, 60, 40);
    gl->device->SetTexture(red);
    SVertex tri[3];
    const float xy[3][2] = {{40, 0}, {80, 0}, {40, 40}};
    for (int i = 0; i < 3; ++i)
        tri[i].x = xy[i][0], tri[i].y = xy[i][1], tri[i].u = tri[i].v = 0.5f;
    RenderContext->DrawVertices(tri, 3, kTriangleList);
    DrawTexturedQuad(50, 30, 70, 40);  // a quad after triangles of the same texture
    gl->device->SetTexture(0);
    EXPECT_EQ(gl->Pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(gl->Pixel(30, 10), 0xFF0000FFu);   // blue over the first red quad
    EXPECT_EQ(gl->Pixel(45, 5), 0xFFFF0000u);    // the red triangle over blue
    EXPECT_EQ(gl->Pixel(55, 25), 0xFF0000FFu);   // blue outside the triangle
    EXPECT_EQ(gl->Pixel(55, 35), 0xFFFF0000u);   // the last quad over everything
    EXPECT_EQ(gl->Pixel(120, 10), 0xFFFF0000u);
    EXPECT_EQ(gl->device->DrawCalls() - calls, 4);
    gl->device->ReleaseTexture(red);
    gl->device->ReleaseTexture(blue);
}

TEST_F(TGLDeviceTest, QuadListJoinsTheRunOfStripQuadsAndCoversEachQuad)
{
    TTextureHandle red = SolidTexture(*gl->device, 0xFFFF0000u);
    gl->device->SetTexture(red);
    int calls = gl->device->DrawCalls();
    DrawTexturedQuad(0, 0, 10, 10);
    // Three quads of 10 × 10, each as a sprite's strip: top left, top right,
    // bottom left, bottom right. Drawn as a fan (0, 1, 2), (0, 2, 3) each
    // would leave its right middle bare.
    SVertex v[12];
    for (int q = 0; q < 3; ++q) {
        const float x0 = 20.0f + 20 * q;
        const float xy[4][2] = {{x0, 0}, {x0 + 10, 0}, {x0, 10}, {x0 + 10, 10}};
        for (int k = 0; k < 4; ++k) {
            v[4 * q + k].x = xy[k][0];
            v[4 * q + k].y = xy[k][1];
            v[4 * q + k].u = v[4 * q + k].v = 0.5f;
        }
    }
    RenderContext->DrawVertices(v, 12, kQuadList);
    DrawTexturedQuad(80, 0, 90, 10);
    for (int q = 0; q < 3; ++q) {
        const int x0 = 20 + 20 * q;
        SCOPED_TRACE(x0);
        for (const auto& [x, y] : {std::pair{0, 0}, {9, 0}, {0, 9}, {9, 9}, {9, 4}, {4, 4}})
            EXPECT_EQ(gl->Pixel(x0 + x, y), 0xFFFF0000u) << x << " " << y;
        EXPECT_EQ(gl->Pixel(x0 + 10, 4), 0xFF000000u);
    }
    EXPECT_EQ(gl->Pixel(85, 5), 0xFFFF0000u);
    // Strips and the list share one run of quads: one call.
    EXPECT_EQ(gl->device->DrawCalls() - calls, 1);
    gl->device->ReleaseTexture(red);
}

TEST_F(TGLDeviceTest, QuadListDrawsTheSamePixelsAsTheTrianglesOfItsQuads)
{
    // A picture of varied texels, smoothed, under turned and scaled quads in
    // their own colours, overlapping and blended, drawn as the template's
    // triangles (a triangle list) and as the quads' strips: as particles were
    // drawn and are drawn.
    TTextureHandle t = gl->device->CreateTexture(4, 4, kTextureManaged);
    int pitch = 0;
    uint8_t* texels = gl->device->LockTexture(t, pitch, true);
    ASSERT_NE(texels, nullptr);
    for (int i = 0; i < 16; ++i) {
        const uint32_t c = 0x30000000u * static_cast<uint32_t>(1 + i % 5) | 0x00123456u * static_cast<uint32_t>(i);
        std::memcpy(texels + (i / 4) * pitch + (i % 4) * 4, &c, 4);
    }
    gl->device->UnlockTexture(t);
    const struct {
        float x, y, half, angle;
        uint32_t color;
    } quads[] = {{50.3f, 40.7f, 20, 0.4f, 0xFFFFFFFFu}, {70, 60, 30, 2.1f, 0xC0FF8040u},
                 {30.5f, 80.25f, 12.5f, 4.0f, 0x80FFFFFFu}, {90.7f, 30.1f, 8, -0.9f, 0xFF2080FFu}};
    std::vector<SVertex> list, quadList;
    for (const auto& q : quads) {
        // Corners (−h, h), (−h, −h), (h, −h), (h, h): the triangles (0, 1, 2)
        // and (0, 2, 3); as a strip 1, 2, 0, 3.
        const float c = std::cos(q.angle), s = std::sin(q.angle);
        const float xy[4][2] = {{-q.half, q.half}, {-q.half, -q.half}, {q.half, -q.half}, {q.half, q.half}};
        const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        SVertex corner[4];
        for (int k = 0; k < 4; ++k) {
            corner[k].x = q.x + xy[k][0] * c - xy[k][1] * s;
            corner[k].y = q.y + xy[k][0] * s + xy[k][1] * c;
            corner[k].color = q.color;
            corner[k].u = uv[k][0];
            corner[k].v = uv[k][1];
        }
        for (int k : {0, 1, 2, 0, 2, 3})
            list.push_back(corner[k]);
        for (int k : {1, 2, 0, 3})
            quadList.push_back(corner[k]);
    }
    std::vector<uint8_t> pixels[2];
    for (int pass = 0; pass < 2; ++pass) {
        gl->BeginFrame();
        gl->device->SetTexture(t);
        gl->device->SetFilter(1);
        const std::vector<SVertex>& v = pass == 0 ? list : quadList;
        RenderContext->DrawVertices(v.data(), static_cast<int>(v.size()), pass == 0 ? kTriangleList : kQuadList);
        pixels[pass].resize(160 * 140 * 4);
        ASSERT_TRUE(gl->device->ReadPixels(0, 0, 160, 140, pixels[pass].data()));
    }
    // The same triangles, so the same pixels; only the order of a triangle's
    // vertices differs, from which the rasteriser may round an interpolated
    // value one step the other way.
    size_t differing = 0, drawn = 0;
    for (size_t i = 0; i < pixels[0].size(); i += 4) {
        bool apart = false;
        for (size_t c = 0; c < 4; ++c)
            apart = apart || std::abs(pixels[0][i + c] - pixels[1][i + c]) > 1;
        differing += apart;
        drawn += pixels[0][i] != 0 || pixels[0][i + 1] != 0 || pixels[0][i + 2] != 0;
    }
    EXPECT_GT(drawn, 3000u);
    EXPECT_EQ(differing, 0u);
    gl->device->SetTexture(0);
    gl->device->ReleaseTexture(t);
}

TEST_F(TGLDeviceTest, DrawsRecordedBeforeATextureChangesShowItsOldTexels)
{
    TTextureHandle t = SolidTexture(*gl->device, 0xFFFF0000u);
    gl->device->SetTexture(t);
    DrawTexturedQuad(0, 0, 10, 10);
    int pitch = 0;
    uint8_t* p = gl->device->LockTexture(t, pitch, true);
    ASSERT_NE(p, nullptr);
    const uint32_t green = 0xFF00FF00u;
    std::memcpy(p, &green, 4);
    DrawTexturedQuad(20, 0, 30, 10);  // drawn while locked: still the old texels
    gl->device->UnlockTexture(t);
    DrawTexturedQuad(40, 0, 50, 10);
    gl->device->SetTexture(0);
    EXPECT_EQ(gl->Pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(gl->Pixel(25, 5), 0xFFFF0000u);
    EXPECT_EQ(gl->Pixel(45, 5), 0xFF00FF00u);
    gl->device->ReleaseTexture(t);
}

TEST_F(TGLDeviceTest, LongRunsAndLargeDrawsAreSentWhole)
{
    // More quads of one texture than one index pattern covers: split in two calls.
    int calls = gl->device->DrawCalls();
    for (int i = 0; i < 20000; ++i)
        DrawSolidQuad(10, 10, 11, 11, 0xFF0000FFu);
    DrawSolidQuad(200, 200, 202, 202, 0xFF00FF00u);
    EXPECT_EQ(gl->Pixel(10, 10), 0xFF0000FFu);
    EXPECT_EQ(gl->Pixel(201, 201), 0xFF00FF00u);
    EXPECT_EQ(gl->device->DrawCalls() - calls, 2);
    // A triangle list larger than the stream buffer: all but the last triangle
    // have no area.
    std::vector<SVertex> list(3 * 60000);
    for (SVertex& v : list)
        v.color = 0xFFFF0000u;
    SVertex* last = &list[list.size() - 3];
    last[0].x = 300, last[0].y = 300;
    last[1].x = 310, last[1].y = 300;
    last[2].x = 300, last[2].y = 310;
    RenderContext->DrawVertices(list.data(), static_cast<int>(list.size()), kTriangleList);
    EXPECT_EQ(gl->Pixel(302, 302), 0xFFFF0000u);
    // A quad list longer than the pattern, after a quad of the same states:
    // the run is filled up and the rest goes on in a second call. All but the
    // last quad have no area.
    calls = gl->device->DrawCalls();
    DrawSolidQuad(400, 400, 401, 401, 0xFF00FF00u);
    std::vector<SVertex> quads(4 * 20000);
    for (SVertex& v : quads)
        v.color = 0xFF00FF00u;
    const float corners[4][2] = {{500, 500}, {510, 500}, {500, 510}, {510, 510}};
    for (int k = 0; k < 4; ++k)
        quads[quads.size() - 4 + k].x = corners[k][0], quads[quads.size() - 4 + k].y = corners[k][1];
    RenderContext->DrawVertices(quads.data(), static_cast<int>(quads.size()), kQuadList);
    EXPECT_EQ(gl->Pixel(400, 400), 0xFF00FF00u);
    EXPECT_EQ(gl->Pixel(509, 505), 0xFF00FF00u);
    EXPECT_EQ(gl->device->DrawCalls() - calls, 2);
}

TEST_F(TGLDeviceTest, ReleasingTheTextureLastDrawnLeavesNewTexturesWorking)
{
    // The released texture was the one bound for the last draw sent.
    TTextureHandle old = SolidTexture(*gl->device, 0xFFFF0000u);
    gl->device->SetTexture(old);
    DrawTexturedQuad(0, 0, 10, 10);
    EXPECT_EQ(gl->Pixel(5, 5), 0xFFFF0000u);
    gl->device->SetTexture(0);
    gl->device->ReleaseTexture(old);
    TTextureHandle fresh = SolidTexture(*gl->device, 0xFF00FF00u);
    ASSERT_NE(fresh, 0u);
    gl->device->SetTexture(fresh);
    DrawTexturedQuad(20, 0, 30, 10);
    gl->device->SetTexture(0);
    EXPECT_EQ(gl->Pixel(25, 5), 0xFF00FF00u);
    gl->device->ReleaseTexture(fresh);
}

TEST_F(TGLDeviceTest, VertexStreamGoingRoundItsRingKeepsEveryFramesQuads)
{
    // Frames of a few thousand quads each, read back after every frame, go
    // round the stream's ring twice; their sizes put the ends of uploads at
    // every kind of place in it (segment edges crossed, the end reached).
    const int sizes[] = {7000, 9000, 11000, 4000, 13000, 2500, 8000, 12000, 6000, 10000, 9500, 3000};
    const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int f = 0; f < 12; ++f) {
        SCOPED_TRACE(f);
        // Every quad but the last few lies under the ones drawn after it.
        for (int i = 0; i < sizes[f] - 3; ++i)
            DrawSolidQuad(100, 100, 101, 101, colours[(f + i) % 3]);
        for (int k = 0; k < 3; ++k)
            DrawSolidQuad(10 + 10.0f * k, 10, 15 + 10.0f * k, 15, colours[(f + k) % 3]);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(gl->Pixel(12 + 10 * k, 12), colours[(f + k) % 3]);
        EXPECT_EQ(gl->Pixel(100, 100), colours[(f + sizes[f] - 4) % 3]);
        // Presented frames let the ring be reused in place; the first ones
        // go round it with no frame known finished, on fresh stores.
        if (f >= 6) {
            RenderContext->Present();
            RenderContext->ClearFrame();
        }
    }
}

// A picture written into a texture: its R, G, B, A bytes become the texels,
// what falls outside is left out, and the texels it does not cover stay zero,
// on the GPU as in a copy read back (before and after the copy is made). A
// texture never written reads and draws as zero.
TEST_F(TGLDeviceTest, WrittenPicturesAndBlankTexturesReadAndDrawAsTheirTexels)
{
    TTextureHandle t = gl->device->CreateTexture(4, 4, kTextureManaged);
    TTextureHandle blank = gl->device->CreateTexture(2, 2, kTextureManaged);
    ASSERT_NE(t, 0u);
    // A 3 × 3 opaque picture at (-1, 2): its first column and last row fall outside.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            rgba.insert(rgba.end(), {uint8_t(10 * x + y), 0x22, 0x33, 0xFF});
    gl->device->WriteTexture(t, -1, 2, 3, 3, rgba.data());
    // Texel (x, y) is drawn on the 10 × 10 pixels from (100 + 10x, 100 + 10y).
    const auto draw = [](TTextureHandle texture, float x0) {
        gl->device->SetTexture(texture);
        SVertex v[4];
        const float xy[4][2] = {{x0, 140}, {x0, 100}, {x0 + 40, 140}, {x0 + 40, 100}};
        const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
        for (int i = 0; i < 4; ++i)
            v[i].x = xy[i][0], v[i].y = xy[i][1], v[i].u = uv[i][0], v[i].v = uv[i][1];
        RenderContext->DrawVertices(v, 4, kTriangleStrip);
    };
    struct Case {
        int x, y;
        uint32_t argb;
    } cases[] = {
        {0, 2, 0xFF0A2233u},  // picture (1, 0)
        {1, 3, 0xFF152233u},  // picture (2, 1)
        {2, 2, 0},            // right of the picture: blank
        {1, 1, 0},            // above it: blank
    };
    for (int pass = 0; pass < 2; ++pass) {
        draw(t, 100);
        for (const Case& c : cases) {
            // A blank texel is transparent: the cleared black shows.
            EXPECT_EQ(gl->Pixel(105 + 10 * c.x, 105 + 10 * c.y), c.argb ? c.argb : 0xFF000000u)
                << "pass " << pass << " texel " << c.x << "," << c.y;
            int pitch = 0;
            const uint8_t* p = gl->device->LockTexture(t, pitch, false);
            ASSERT_NE(p, nullptr);
            uint32_t texel = 0;
            std::memcpy(&texel, p + c.y * pitch + c.x * 4, 4);
            gl->device->UnlockTexture(t);
            EXPECT_EQ(texel, c.argb) << "pass " << pass << " texel " << c.x << "," << c.y;
        }
        // The second pass writes over the copy the locks made: it follows.
        gl->device->WriteTexture(t, 0, 2, 1, 1, rgba.data() + 8 * 4);  // picture (2, 2)
        cases[0].argb = 0xFF162233u;
        gl->BeginFrame();
    }
    draw(blank, 300);
    EXPECT_EQ(gl->Pixel(305, 105), 0xFF000000u);
    int pitch = 0;
    const uint8_t* p = gl->device->LockTexture(blank, pitch, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 16), std::vector<uint8_t>(16, 0));
    gl->device->UnlockTexture(blank);
    gl->device->SetTexture(0);
    gl->device->ReleaseTexture(t);
    gl->device->ReleaseTexture(blank);
}
