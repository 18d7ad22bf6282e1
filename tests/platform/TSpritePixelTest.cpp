#include <gtest/gtest.h>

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
            rgba.insert(rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)});
        }
    t->CopyImageToRect(rgba.data(), 0, 0, w, h);
    return t;
}

uint32_t Texel(TTexture& t, int x, int y)
{
    uint32_t p = 0;
    t.GetPixelAt(static_cast<float>(x), static_cast<float>(y), p);
    return p;
}

class TSpritePixelTest : public TGLPixelTest {};

constexpr uint32_t kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

}  // namespace

TEST_F(TSpritePixelTest, PositionAndPivotPlaceThePicture)
{
    auto t = MakeTexture(4, 4, [](int, int) { return kRed; });
    TSprite s;
    s.SetTexture(t.get());
    s.x = 100, s.y = 100;
    s.Transform();
    s.Draw();
    TSprite p;
    p.SetTexture(t.get());
    p.x = 200, p.y = 100;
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
    s.SetColor(0, 0, 1, 1);
    s.RebuildQuad();
    s.x = 50, s.y = 50;
    s.Transform();
    s.Draw();
    uint32_t c = gl->Pixel(50, 50);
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
    add.SetBlendMode(1);
    add.x = 60, add.y = 50;
    add.Transform();
    add.Draw();
    EXPECT_EQ(gl->Pixel(60, 50), 0xFFFFFF00u);
}

TEST_F(TSpritePixelTest, CaptureSplitsTheCanvasIntoTwo1024WideOutputs)
{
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

        const int x0 = gl->ScreenX(370), y0 = gl->ScreenY(270), x1 = gl->ScreenX(430), y1 = gl->ScreenY(330);
        int red = 0, other = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = gl->Pixel(x, y);
                red += p == kRed;
                other += p != kRed && p != background;
            }
        EXPECT_GT(red, 0);
        EXPECT_EQ(other, 0) << "pixels mixing in texels from outside the item";
        if (c.width == 1280 && c.scale == 1) {
            EXPECT_EQ(red, 64);
            EXPECT_EQ(gl->Pixel(396, 296), kRed);
            EXPECT_EQ(gl->Pixel(403, 303), kRed);
        }
    }
}
