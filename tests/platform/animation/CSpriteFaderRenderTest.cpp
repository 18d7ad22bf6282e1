#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "animation/CSpriteFader.h"
#include "engine/render/TCellSprite.h"
#include "engine/render/TTexture.h"
#include "tests/platform/GLTestContext.h"

namespace {
// A managed w × h texture of one ARGB colour.
std::unique_ptr<TTexture> MakeSolidTexture(int w, int h, uint32_t argb)
{
    auto t = std::make_unique<TTexture>(w, h, kTextureManaged);
    std::vector<uint8_t> rgba;
    for (int i = 0; i < w * h; ++i)
        rgba.insert(rgba.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)});
    t->CopyImageToRect(rgba.data(), 0, 0, w, h);
    return t;
}

// The alpha the fade rule gives diagonal d after `steps` updates of 0.1 s at
// 10 diagonals and 1000 alpha a second: diagonal d starts on update d + 2
// and loses 100 on every update from then on.
float DiagonalAlpha(int d, int steps)
{
    int started = d + 2;
    return steps < started ? 255.0f : std::max(255.0f - 100.0f * static_cast<float>(steps - started + 1), 0.0f);
}

// The value interpolated at p across the triangle (a, b, c) with values va,
// vb, vc; negative when p lies outside it.
float Interpolate(const TVec2& p, const TVec2& a, const TVec2& b, const TVec2& c, float va, float vb, float vc)
{
    auto cross = [](const TVec2& o, const TVec2& u, const TVec2& v) {
        return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x);
    };
    float area = cross(a, b, c);
    float wa = cross(p, b, c) / area, wb = cross(p, c, a) / area, wc = 1 - wa - wb;
    if (wa < 0 || wb < 0 || wc < 0)
        return -1;
    return wa * va + wb * vb + wc * vc;
}
} // namespace

TEST(CSpriteFaderRender, DiagonalFadeMidwayShadesTheCellsByTheirCorners)
{
    TGLTestContext gl;
    ASSERT_TRUE(gl.Ok());
    auto white = MakeSolidTexture(64, 64, 0xFFFFFFFFu);
    CSpriteFader fader(nullptr, "fader");
    fader.SetTexture(TSafePointer<TTexture*>(white.get()));
    fader.pos.Set(TVec2(200, 200));
    fader.Update(0);
    fader.cellsX = 2;
    fader.cellsY = 2;
    fader.Rebuild();
    fader.BuildDiagonals();
    fader.speedFade = 1000;
    fader.speedMove = 10;
    fader.StartFade();
    const int steps = 4;  // diagonals 0..4 at alpha 0, 55, 155, 255, 255
    for (int i = 0; i < steps; ++i)
        fader.Update(0.1f);
    gl.BeginFrame();
    fader.Render();

    // Grid point (row i, column j) lies at (168 + 32 j, 168 + 32 i); each cell
    // is drawn as the triangles (bottom-left, top-left, bottom-right) and
    // (bottom-right, top-left, top-right), the colours blended across them.
    auto corner = [](int i, int j) { return TVec2(168.0f + 32 * j, 168.0f + 32 * i); };
    // Pixel centres lie on whole canvas units; the samples keep off the
    // picture's border, where a centre would lie exactly on an edge.
    int checked = 0;
    for (int py = 167; py < 236; py += 3) {
        for (int px = 167; px < 236; px += 3) {
            TVec2 p(static_cast<float>(px), static_cast<float>(py));
            float expected = 0;  // outside the picture: the black background
            for (int i = 0; i < 2; ++i) {
                for (int j = 0; j < 2; ++j) {
                    TVec2 tl = corner(i, j), tr = corner(i, j + 1), bl = corner(i + 1, j), br = corner(i + 1, j + 1);
                    float atl = DiagonalAlpha(i + j, steps), atr = DiagonalAlpha(i + j + 1, steps);
                    float abl = atr, abr = DiagonalAlpha(i + j + 2, steps);
                    expected = std::max({expected, Interpolate(p, bl, tl, br, abl, atl, abr),
                                         Interpolate(p, br, tl, tr, abr, atl, atr)});
                }
            }
            // White at that alpha over black: every channel shows the alpha.
            uint32_t pixel = gl.Pixel(px, py);
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(static_cast<float>((pixel >> shift) & 0xFF), expected, 3.0f) << px << "," << py;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 23 * 23);
}
