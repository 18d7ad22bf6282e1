/*
 * Draws sprites and plain quads through the engine's real GL path, reads single pixels or blocks
 * back from the frame, and compares them with colours worked out by hand or with a second drawing
 * of the same scene. Pictures are built texel by texel in memory, so each expected colour follows
 * from a coordinate. Sprites are handed raw texture pointers, while the test keeps the owning
 * pointer until its drawing and reading are done. Most tests share a fixture that supplies the
 * context as `gl`; the last builds its own, because its result depends on how many frames the
 * device has already presented.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "tests/platform/GLTestContext.h"

namespace {

// A managed texture of w × h; texel (x, y) = colour(x, y) as 0xAARRGGBB.
template <class F>
std::unique_ptr<TTexture> MakeTexture(int w, int h, F colour)
{
    auto t = std::make_unique<TTexture>(w, h, kTextureManaged);
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = colour(x, y);
            // The upload takes bytes in the order red, green, blue, alpha, so the packed colour is
            // taken apart by shifts: 0xFFFF0000 becomes FF 00 00 FF. Rows go in from y = 0 without
            // padding, which gives w * h * 4 bytes.
            rgba.insert(rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)});
        }
    t->CopyImageToRect(rgba.data(), 0, 0, w, h);
    return t;
}

uint32_t Texel(TTexture& t, int x, int y)
{
    // If the lookup writes nothing, the result stays 0, which is also what a fully transparent
    // texel gives.
    uint32_t p = 0;
    t.GetPixelAt(static_cast<float>(x), static_cast<float>(y), p);
    return p;
}

class TSpritePixelTest : public TGLPixelTest {};

// All four are opaque. kBlack is what an undrawn pixel of the frame reads as, whereas an untouched
// texel of a capture target is 0, with no alpha.
constexpr uint32_t kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

}  // namespace

TEST_F(TSpritePixelTest, PositionAndPivotPlaceThePicture)
{
    auto t = MakeTexture(4, 4, [](int, int) { return kRed; });
    TSprite s;
    s.SetTexture(t.get());
    // The pivot is left at its default, the middle of the picture, so 4 x 4 texels about (100,
    // 100) cover 98..101 on both axes. The checks below take the corner pixels and the ones just
    // outside.
    s.x = 100, s.y = 100;
    s.Transform();
    s.Draw();
    TSprite p;
    p.SetTexture(t.get());
    p.x = 200, p.y = 100;
    // With the pivot at the picture's corner, the position is its top left pixel: it covers
    // 200..203 by 100..103.
    p.SetCenter(0, 0);
    p.Draw();
    EXPECT_EQ(gl->Pixel(98, 98), kRed);
    EXPECT_EQ(gl->Pixel(101, 101), kRed);
    EXPECT_EQ(gl->Pixel(97, 98), kBlack);
    EXPECT_EQ(gl->Pixel(102, 101), kBlack);
    EXPECT_EQ(gl->Pixel(200, 100), kRed);
    EXPECT_EQ(gl->Pixel(203, 103), kRed);
    EXPECT_EQ(gl->Pixel(199, 100), kBlack);
    EXPECT_EQ(gl->Pixel(204, 103), kBlack);
}

TEST_F(TSpritePixelTest, FlipMirrorsThePicture)
{
    // Three colours tell the two mirrorings apart: red and green swap sides when x is flipped, and
    // blue moves to the top when y is flipped.
    auto t = MakeTexture(8, 8, [](int x, int y) { return y < 4 ? (x < 4 ? kRed : kGreen) : kBlue; });
    TSprite s;
    s.SetTexture(t.get());
    s.x = 104, s.y = 104;  // 100..107
    s.Transform();
    s.Draw();
    EXPECT_EQ(gl->Pixel(100, 100), kRed);
    EXPECT_EQ(gl->Pixel(107, 100), kGreen);
    EXPECT_EQ(gl->Pixel(100, 107), kBlue);
    s.SetFlip(true, true);
    // Only x moves, so the flipped picture covers 200..207 by 100..107. Red, once top left, must
    // now be at the bottom right corner (207, 107).
    s.x = 204;
    s.Transform();
    s.Draw();
    EXPECT_EQ(gl->Pixel(207, 107), kRed);
    EXPECT_EQ(gl->Pixel(200, 107), kGreen);
    EXPECT_EQ(gl->Pixel(200, 100), kBlue);
}

TEST_F(TSpritePixelTest, RotationTurnsTheQuadAboutItsPosition)
{
    auto t = MakeTexture(16, 4, [](int, int) { return kRed; });
    TSprite s;
    s.SetTexture(t.get());
    s.x = 300, s.y = 300;
    // A quarter turn makes the 16 x 4 picture 4 wide and 16 high, covering x 298..301 and y
    // 292..307. Unturned, it would cover x 292..307 and y 298..301, so the two points expected
    // black are ones that only an unturned quad would paint.
    s.angle = kPi / 2;
    s.Transform();
    s.Draw();
    EXPECT_EQ(gl->Pixel(299, 294), kRed);
    EXPECT_EQ(gl->Pixel(299, 305), kRed);
    EXPECT_EQ(gl->Pixel(294, 299), kBlack);
    EXPECT_EQ(gl->Pixel(305, 299), kBlack);
}

TEST_F(TSpritePixelTest, ColourAlphaAndAdditiveBlending)
{
    auto white = MakeTexture(4, 4, [](int, int) { return 0xFFFFFFFFu; });
    TSprite s;
    s.SetTexture(white.get());
    s.SetAlpha(0.5f);
    // The last argument of 1 must not cancel the 0.5 set before it: the check below wants blue at
    // half strength over black, 255 * 0.5 = 127.5, hence the tolerance of 1.
    s.SetColor(0, 0, 1, 1);
    s.RebuildQuad();
    s.x = 50, s.y = 50;
    s.Transform();
    s.Draw();
    uint32_t c = gl->Pixel(50, 50);
    // The shift binds tighter than the mask, so this takes the red and green bytes together and
    // wants both zero.
    EXPECT_EQ(c >> 8 & 0xFFFF, 0u);
    EXPECT_NEAR(static_cast<int>(c & 0xFF), 127, 1);

    TSprite red;
    red.SetTexture(white.get());
    red.SetColor(1, 0, 0, 1);
    red.x = 60, red.y = 50;
    red.Transform();
    red.Draw();
    TSprite add;
    add.SetTexture(white.get());
    add.SetColor(0, 1, 0, 1);
    // Mode 1 adds to what is already there: green over the red sprite at the same place gives
    // yellow. Ordinary blending of an opaque sprite would leave pure green.
    add.SetBlendMode(1);
    add.x = 60, add.y = 50;
    add.Transform();
    add.Draw();
    EXPECT_EQ(gl->Pixel(60, 50), 0xFFFFFF00u);
}

TEST_F(TSpritePixelTest, CaptureSplitsTheCanvasIntoTwo1024WideOutputs)
{
    // Two 1024 wide targets cover the 1280 wide canvas by overlapping: the first holds columns
    // 0..1023, the second 256..1279. Canvas x is therefore x - 256 in the second, and the blue bar
    // at 600..609 must appear in both.
    TTexture out1(1024, 768, kTextureTarget), out2(1024, 768, kTextureTarget);
    ASSERT_TRUE(RenderContext->BeginCapture(&out1, &out2));
    RenderContext->SetTransforms(TMatrix4(), RenderContext->GetWindowProjection(), TMatrix4());
    DrawSolidQuad(0, 0, 10, 768, kRed);
    DrawSolidQuad(600, 0, 610, 768, kBlue);
    DrawSolidQuad(1270, 0, 1280, 768, kGreen);
    RenderContext->EndCapture();
    EXPECT_FALSE(RenderContext->captureActive);
    EXPECT_TRUE(RenderContext->stateStack.empty());

    EXPECT_EQ(Texel(out1, 5, 300), kRed);
    EXPECT_EQ(Texel(out1, 605, 300), kBlue);
    EXPECT_EQ(Texel(out1, 700, 767), 0u);  // targets start transparent
    EXPECT_EQ(Texel(out2, 605 - 256, 0), kBlue);
    EXPECT_EQ(Texel(out2, 1023, 300), kGreen);
    // The green bar starts at canvas column 1270, which is 1014 here; column 1013 beside it was
    // never drawn and stays transparent.
    EXPECT_EQ(Texel(out2, 1014, 300), kGreen);
    EXPECT_EQ(Texel(out2, 1013, 300), 0u);
}


// A sheet item drawn at any size, turn or canvas scale shows its own texels
// only: neither the contrasting items around it nor the transparent texels
// beside it reach into its edges. Drawn 1:1 it keeps its exact pixels.
TEST_F(TSpritePixelTest, SheetItemSamplesOnlyItsOwnTexels)
{
    constexpr uint32_t kWhite = 0xFFFFFFFFu, kYellow = 0xFFFFFF00u;
    // The item is (12, 8)-(20, 16), red; the sheet around it one colour per side, or nothing.
    auto neighbours = MakeTexture(32, 24, [](int x, int y) {
        return x < 12 ? kGreen : x >= 20 ? kBlue : y < 8 ? kWhite : y >= 16 ? kYellow : kRed;
    });
    auto transparent = MakeTexture(32, 24, [](int x, int y) {
        return x >= 12 && x < 20 && y >= 8 && y < 16 ? kRed : 0u;
    });
    struct SCase {
        int width, height;  // the window the canvas is fitted into
        float scale, angle;
        bool transparentAround;  // drawn over white
    };
    for (const SCase c : {SCase{1280, 768, 1, 0, false}, SCase{1280, 768, 2.5f, 0, false},
                          SCase{1200, 700, 1, 0, false}, SCase{1200, 700, 1.5f, 0.4f, false},
                          SCase{1200, 700, 3, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", scale " << c.scale << ", angle "
                                        << c.angle << (c.transparentAround ? ", transparent around" : ""));
        gl->FitCanvasInto(c.width, c.height);
        const uint32_t background = c.transparentAround ? kWhite : kBlack;
        // This backing covers the whole area counted below. An edge pixel that took in transparent
        // texels would come out neither pure red nor pure white, and so be counted.
        if (c.transparentAround)
            DrawSolidQuad(300, 200, 500, 400, kWhite);
        TSprite s;
        s.SetTexture(c.transparentAround ? transparent.get() : neighbours.get());
        s.SetSourceRect(12, 8, 20, 16);
        s.x = 400, s.y = 300;
        s.sx = s.sy = c.scale;
        s.angle = c.angle;
        s.Transform();
        s.Draw();

        // The box is given in canvas units and converted, since pixels are read in window units.
        // It has room for the largest item: 8 texels at scale 3 span 388..412.
        const int x0 = gl->ScreenX(370), y0 = gl->ScreenY(270), x1 = gl->ScreenX(430), y1 = gl->ScreenY(330);
        int red = 0, other = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = gl->Pixel(x, y);
                red += p == kRed;
                other += p != kRed && p != background;
            }
        // Without this, an item that was not drawn at all would pass the next check.
        EXPECT_GT(red, 0);
        EXPECT_EQ(other, 0) << "pixels mixing in texels from outside the item";
        // Only here do canvas and window pixels coincide with an unscaled item, so the 8 x 8
        // texels must give exactly 64 pixels, 396..403 on both axes.
        if (c.width == 1280 && c.scale == 1) {
            EXPECT_EQ(red, 64);
            EXPECT_EQ(gl->Pixel(396, 296), kRed);
            EXPECT_EQ(gl->Pixel(403, 303), kRed);
        }
    }
}

// Until the start's frames are shown the device records every picture with
// its texture rectangle; from then on a picture whose sampling cannot reach
// past the rectangle goes without it, in a run of its own. Both ways draw the
// same pixels: whole pictures of nearest texels at every canvas scale and
// place, flipped or tinted, between parts of a picture (runs of both kinds in
// one frame), and a turned, smoothed quad without a texture.
TEST(TSpriteRectanglePixelTest, PicturesDrawTheSamePixelsWithAndWithoutTheirRectangle)
{
    TGLTestContext gl;  // its own: no frame shown yet
    ASSERT_TRUE(gl.Ok());
    // Neighbouring texels differ in colour and alpha, so sampling the wrong one shows up. Texel
    // (3, 1), for example, has alpha 255, red 96, green 32 and blue 64. Alpha steps through 255,
    // 215, 175 and 135 along the diagonals.
    auto picture = MakeTexture(8, 8, [](int x, int y) {
        return static_cast<uint32_t>(255 - 40 * ((x + y) % 4)) << 24 | static_cast<uint32_t>(x * 32) << 16 |
               static_cast<uint32_t>(y * 32) << 8 | static_cast<uint32_t>((x ^ y) * 32);
    });
    struct SCase {
        int width, height;  // the window the canvas is fitted into
        bool flip, tint, parts, untextured;
    };
    const SCase cases[] = {{1280, 768, false, false, false, false}, {1200, 700, false, false, false, false},
                           {1200, 700, true, true, false, false},   {960, 600, false, true, false, false},
                           {1200, 700, false, false, true, false},  {1200, 700, false, false, false, true}};
    std::vector<uint8_t> pixels[2][std::size(cases)];
    int calls[2] = {};
    for (int pass = 0; pass < 2; ++pass) {
        // The condition on `pass` keeps the first pass from presenting here; the second shows
        // three frames first, which takes the device past its start.
        for (int f = 0; pass == 1 && f < 3; ++f) {
            DrawSolidQuad(0, 0, 1, 1, kRed);
            RenderContext->Present();
            gl.BeginFrame();
        }
        for (size_t i = 0; i < std::size(cases); ++i) {
            const SCase& c = cases[i];
            gl.FitCanvasInto(c.width, c.height);
            if (c.untextured) {
                RenderContext->SetDeviceTexture(0, 1, 1, 0, 0);
                RenderContext->SetFilter(1);
                TMatrix4 world;
                world.SetTransform(0.3f, 300.4f, 200.7f, 1.5f, 1.5f);
                RenderContext->SetTransforms(world, RenderContext->GetCanvasProjection(), TMatrix4());
                SVertex v[4];
                const float xy[4][2] = {{-60, 40}, {-60, -40}, {60, 40}, {60, -40}};
                const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0x800000FFu, 0xFFFFFFFFu};
                for (int k = 0; k < 4; ++k)
                    v[k].x = xy[k][0], v[k].y = xy[k][1], v[k].color = colours[k];
                RenderContext->DrawVertices(v, 4, kTriangleStrip);
            }
            for (int k = 0; !c.untextured && k < 16; ++k) {
                TSprite s;
                s.SetTexture(picture.get());
                s.SetFlip(c.flip, c.flip);
                if (c.tint)
                    s.SetColor(1, 0.5f, 0.25f, 1);
                if (c.parts && k % 3 == 1)
                    s.SetSourceRect(2, 1, 7, 6);
                // Each picture sits at another fraction of a pixel. Since 7 and 16 share no
                // factor, y goes through all sixteen fractions in a different order from x: k = 3
                // gives (112.1875, 40.3125). At 24 units apart the 8 unit pictures never overlap.
                s.x = 40 + 24.0f * k + k / 16.0f;
                s.y = 40 + (7 * k % 16) / 16.0f;
                s.Transform();
                s.Draw();
            }
            const int x0 = gl.ScreenX(0), y0 = gl.ScreenY(0), x1 = gl.ScreenX(440), y1 = gl.ScreenY(320);
            pixels[pass][i].resize(static_cast<size_t>(x1 - x0) * (y1 - y0) * 4);
            ASSERT_TRUE(gl.device->ReadPixels(x0, y0, x1 - x0, y1 - y0, pixels[pass][i].data()));
        }
        // A whole picture and a part of it: one run, or two of their layouts.
        gl.BeginFrame();
        const int before = gl.device->DrawCalls();
        TSprite whole, part;
        whole.SetTexture(picture.get());
        part.SetTexture(picture.get());
        part.SetSourceRect(2, 2, 6, 6);
        whole.Draw();
        part.Draw();
        // The colour is dropped. The read comes before the counter because pictures still gathered
        // in a run have to reach the device to be counted.
        gl.Pixel(0, 0);
        calls[pass] = gl.device->DrawCalls() - before;
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        int differing = 0, drawn = 0;
        for (size_t p = 0; p < pixels[0][i].size(); p += 4) {
            differing += std::memcmp(&pixels[0][i][p], &pixels[1][i][p], 4) != 0;
            // Alpha is left out, as an undrawn black pixel has it too.
            drawn += pixels[0][i][p] != 0 || pixels[0][i][p + 1] != 0 || pixels[0][i][p + 2] != 0;
        }
        // Sixteen pictures of 64 texels make about 1024 pixels unscaled and fewer on a smaller
        // canvas; 400 leaves room for that but still fails when both passes are blank and so
        // agree.
        EXPECT_GT(drawn, 400);
        EXPECT_EQ(differing, 0);
    }
    EXPECT_EQ(calls[0], 1);
    EXPECT_EQ(calls[1], 2);
}
