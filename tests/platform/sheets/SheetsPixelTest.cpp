/*
 * Packs generated pictures into sheets and an animated PNG, draws them through GL and compares
 * single pixels of the frame. The files are written first, then the asset manager is created over
 * them and a frame is begun. The test draws background, lamp and wings in that order, later ones
 * covering earlier ones, and probes both sides of each border to catch flips, shifts and wrong
 * sizes.
 */
#include <gtest/gtest.h>

#include "engine/assets/SheetPacker.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/render/ApngFormat.h"
#include "engine/render/TBackSprite.h"
#include "engine/render/TTexture.h"
#include "tests/platform/GLTestContext.h"
#include "tests/support/TestSupport.h"

namespace {

// Colours are 0xAARRGGBB with full alpha, the same form in which gl.Pixel is compared.
constexpr uint32_t kDeepBlue = 0xFF000080, kGreen = 0xFF00C800, kYellow = 0xFFC8C800, kRed = 0xFFC80000;
constexpr uint32_t kMagenta = 0xFFFF00FF, kCyan = 0xFF00FFFF, kOrange = 0xFFFF8000;

SSheetInput Solid(const std::string& name, int w, int h, int x, int y, uint32_t argb)
{
    SSheetInput in;
    in.name = name;
    in.width = w;
    in.height = h;
    in.hasLayer = true;
    in.x = x;
    in.y = y;
    // Sheet pixels are stored as R, G, B, A bytes, so kOrange 0xFFFF8000 becomes FF 80 00 FF.
    for (int i = 0; i < w * h; ++i)
        in.rgba.insert(in.rgba.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)});
    return in;
}

// A background whose right part (x >= 1024) tells its orientation: green
// above the middle, yellow below, red in the last 80 columns.
uint32_t BackColour(int x, int y)
{
    if (x < 1024)
        return kDeepBlue;
    // Tested before the vertical split, so the red band runs the full height: both (1205, 10) and
    // (1279, 767) are red.
    if (x >= 1200)
        return kRed;
    return y < 384 ? kGreen : kYellow;
}

// A scene folder packed the way the game's data is: a background, a picture
// layer and an underscore layer.
void WriteScene(const TSandbox& sandbox)
{
    // Solid is used here for its size fields and a buffer of the right length; the loop below
    // overwrites each pixel.
    SSheetInput back = Solid("back", 1280, 768, 0, 0, 0);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1280; ++x) {
            uint32_t c = BackColour(x, y);
            uint8_t* p = &back.rgba[(size_t(y) * 1280 + x) * 4];
            p[0] = uint8_t(c >> 16); p[1] = uint8_t(c >> 8); p[2] = uint8_t(c); p[3] = 255;
        }
    SSheetPack pack;
    // ASSERT_TRUE leaves only this helper and SetUp goes on, but gtest then skips the test body
    // because a fatal failure is recorded.
    ASSERT_TRUE(PackSheets({back, Solid("lamp", 40, 30, 100, 100, kMagenta)}, SSheetPackOptions(), pack));
    ASSERT_TRUE(WriteSheetFolder(pack, (sandbox.Dir().Path() / "assets/scene").string()));
}

// Two frames of 32 × 32: cyan, then an orange 16 × 16 square at (8, 8).
void WriteWings(const TSandbox& sandbox)
{
    SSheetInput cyan = Solid("f0", 32, 32, 0, 0, kCyan), orange = Solid("f1", 16, 16, 0, 0, kOrange);
    std::vector<SApngWriteFrame> frames(2);
    // The frames keep bare pointers into cyan and orange, so both pictures must stay alive until
    // WriteApng returns.
    frames[0].rgba = cyan.rgba.data();
    frames[0].width = frames[0].height = 32;
    frames[1].rgba = orange.rgba.data();
    frames[1].width = frames[1].height = 16;
    frames[1].x = frames[1].y = 8;
    std::vector<uint8_t> file;
    ASSERT_TRUE(WriteApng(file, 32, 32, frames));
    // Built from an iterator range, so zero bytes in the file do not cut the string short.
    sandbox.Dir().Write("assets/fx/wings.apng", std::string(file.begin(), file.end()));
}

class SheetsPixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.Ok());
        WriteScene(sandbox);
        WriteWings(sandbox);
        CreateAssetManager();
        gl.BeginFrame();
    }
    // Runs before the members are destroyed, so the asset manager goes while the GL context and
    // the sandbox still exist.
    void TearDown() override { DestroyAssetManager(); }

    TSandbox sandbox;
    TGLTestContext gl;
};

}   // namespace

TEST_F(SheetsPixelTest, LayeredPictureBackgroundAndAnimationFrameDraw)
{
    TLayeredImage* image = AssetManager()->GetLayers("scene/");
    ASSERT_TRUE(image->IsReady());
    const TTextureRegion* left = image->FindRegion("back");
    // A background wider than one region is stored as two; the right part carries the name with a
    // plus.
    const TTextureRegion* right = image->FindRegion("back+");
    ASSERT_TRUE(left && right);
    TBackSprite back(*left, *right);
    // Sprites are placed by their centre: half of 1280 × 768 puts the top left corner at (0, 0).
    back.x = 640;
    back.y = 384;
    back.Transform();
    back.Draw();

    TLayerItem* lampLayer = image->FindLayer("lamp");
    ASSERT_NE(lampLayer, nullptr);
    SLayerPlacement lamp = PlaceOnLayer(image, *lampLayer);
    ASSERT_TRUE(lamp.takeTexture);
    TSprite lampSprite;
    lampSprite.SetTexture(lamp.region->texture);
    // The texture is the whole sheet, so without the source rectangle the sprite would show the
    // sheet instead of the lamp.
    lampSprite.SetSourceRect(lamp.region->left, lamp.region->top, lamp.region->right, lamp.region->bottom);
    lampSprite.x = lamp.position.x;
    lampSprite.y = lamp.position.y;
    lampSprite.Transform();
    lampSprite.Draw();

    TSprite wings;
    wings.LoadTexture("fx/wings.apng");
    wings.x = 800;
    wings.y = 600;
    wings.Transform();
    wings.Draw();

    // Pairs straddle the borders: 1020 and 1030 around 1024, 1190 and 1205 around 1200, 380 and
    // 390 around 384.
    EXPECT_EQ(gl.Pixel(500, 300), kDeepBlue);
    EXPECT_EQ(gl.Pixel(1020, 760), kDeepBlue);
    EXPECT_EQ(gl.Pixel(1030, 100), kGreen);
    EXPECT_EQ(gl.Pixel(1190, 380), kGreen);
    EXPECT_EQ(gl.Pixel(1030, 390), kYellow);
    EXPECT_EQ(gl.Pixel(1100, 700), kYellow);
    EXPECT_EQ(gl.Pixel(1205, 10), kRed);
    EXPECT_EQ(gl.Pixel(1279, 767), kRed);

    // The lamp covers x 100 to 139 and y 100 to 129, so 139 and 129 are its last pixels and 140
    // and 130 are already background.
    EXPECT_EQ(gl.Pixel(100, 100), kMagenta);
    EXPECT_EQ(gl.Pixel(139, 129), kMagenta);
    EXPECT_EQ(gl.Pixel(99, 110), kDeepBlue);
    EXPECT_EQ(gl.Pixel(140, 110), kDeepBlue);
    EXPECT_EQ(gl.Pixel(120, 130), kDeepBlue);

    // Centred at (800, 600), the 32 × 32 picture covers 784 to 815 across and 584 to 615 down.
    EXPECT_EQ(gl.Pixel(785, 585), kCyan);
    EXPECT_EQ(gl.Pixel(800, 600), kCyan);
    wings.GetTexture().Get()->Update(0.1f);   // the second frame's square replaces the middle
    wings.Draw();
    // The square at offset 8 covers 792 to 807 across and 592 to 607 down; outside it the first
    // frame's cyan must survive.
    EXPECT_EQ(gl.Pixel(792, 592), kOrange);
    EXPECT_EQ(gl.Pixel(807, 607), kOrange);
    EXPECT_EQ(gl.Pixel(790, 590), kCyan);
    EXPECT_EQ(gl.Pixel(815, 615), kCyan);
    EXPECT_EQ(gl.Pixel(816, 600), kDeepBlue);
}
