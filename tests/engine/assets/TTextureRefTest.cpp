/*
 * Checks what a texture reference reports and how long it keeps its texture alive, against a
 * render sandbox with real picture files. A reference gets its texture either by name from the
 * shared map or from a region that it copies. Textures no longer referenced leave the map at its
 * next Update, not at once. The last test follows a sheet from a layered image's batch file to a
 * reference made from one of its regions.
 */
#include <gtest/gtest.h>

#include "engine/assets/TAssetMap.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/assets/TTextureRef.h"
#include "engine/render/TTexture.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {

uint32_t Grey(int, int)
{
    return 0x808080FF;
}

}   // namespace

TEST(TTextureRef, RectOfPaddedPictureIsThePicturesOwnSize)
{
    // Declared before the references so that the manager and its map outlive them.
    TRenderSandbox env;
    env.WritePng("odd.png", 300, 200, Grey);
    env.WritePng("even.png", 64, 32, Grey);
    TTextureRef odd("odd");
    ASSERT_TRUE(odd.GetTexture());
    EXPECT_EQ(odd.GetTexture().GetRaw()->width, 512);   // padded to powers of two
    EXPECT_EQ(odd.GetRect(), TRect(0, 0, 300, 200));
    EXPECT_EQ(odd.GetName(), "odd");
    TTextureRef even("even");
    EXPECT_EQ(even.GetRect(), TRect(0, 0, 64, 32));
    // A picture that cannot be found gives an empty rectangle.
    EXPECT_EQ(TTextureRef("missing").GetRect(), TRect());
}

TEST(TTextureRef, RegionsAreCopiedAndAssignKeepsItsOwn)
{
    TRenderSandbox env;
    env.WritePng("sheet.png", 64, 64, Grey);
    TTextureRegion region;
    region.texture = env.manager->sharedMap->GetTexture("sheet");
    region.left = 4; region.top = 8; region.right = 20; region.bottom = 40;
    region.id = "key";
    TTextureRef ref("icons/key", region);
    region.left = 99;   // the reference owns a copy
    EXPECT_EQ(ref.GetRect(), TRect(4, 8, 20, 40));
    EXPECT_TRUE(ref.GetTexture() == region.texture.GetRaw());

    // Made before ref is cleared, the copy has its own region and keeps rectangle, name and id.
    TTextureRef copy(ref);
    ref.Clear();
    EXPECT_EQ(ref.GetRegion(), nullptr);
    EXPECT_FALSE(ref.GetTexture());
    EXPECT_EQ(copy.GetRect(), TRect(4, 8, 20, 40));
    EXPECT_EQ(copy.GetName(), "icons/key");
    copy = copy;   // assigning itself keeps everything
    EXPECT_EQ(copy.GetRegion()->id, "key");
}

TEST(TTextureRef, DroppedTextureStaysInItsMapUntilTheNextUpdate)
{
    TRenderSandbox env;
    env.WritePng("a.png", 16, 16, Grey);
    env.WritePng("b.png", 16, 16, Grey);
    TAssetMap& map = *env.manager->sharedMap;
    TTextureRef ref("a");
    // This drops the only reference to "a" and loads "b" in its place.
    ref.SetTexture("b");
    EXPECT_EQ(map.Count(), 2);   // "a" is still there this frame
    map.Update(0);
    EXPECT_EQ(map.Count(), 1);
    // A reference that shares a texture keeps it alive.
    TTextureRef second(ref);
    ref.Clear();
    // Only second still holds "b", and that is enough to keep it through the update.
    map.Update(0);
    EXPECT_EQ(map.Count(), 1);
    EXPECT_TRUE(second.GetTexture());
}

// A sheet is addressed by its regions in its own pixels: it is not padded as
// a loose picture of the same size is.
TEST(TTextureRef, LayeredImageKeepsASheetAtItsOwnSize)
{
    TRenderSandbox env;
    env.WritePng("odd/sheet.png", 300, 200, Grey);
    env.sandbox.Dir().Write("assets/odd/batch.xml",
                            "<BATCH name=\"sheet\" w=\"300\" h=\"200\">"
                            "<ITEM id=\"cup\" left=\"10\" top=\"20\" right=\"60\" bottom=\"90\"/></BATCH>");
    TLayeredImage* image = env.manager->GetLayers("odd/");
    EXPECT_EQ(env.manager->GetLayers("odd/"), image);   // cached
    EXPECT_EQ(env.manager->FindLayers("odd/"), image);
    // FindLayers only looks among images already loaded, while GetLayers loads one on first
    // request.
    EXPECT_EQ(env.manager->FindLayers("other/"), nullptr);
    const TTextureRegion* cup = image->FindRegion("cup");
    ASSERT_NE(cup, nullptr);
    ASSERT_TRUE(cup->texture);
    EXPECT_EQ(cup->texture.tag, nullptr);
    EXPECT_EQ(cup->texture.Get()->width, 300);
    EXPECT_EQ(cup->texture.Get()->height, 200);
    EXPECT_EQ(TTextureRef("cup", *cup).GetRect(), TRect(10, 20, 60, 90));
    EXPECT_TRUE(image->IsReady());
    // Only the sheets are let go: the regions stay, so "cup" is still found below, without a
    // texture.
    image->DropRegionTextures();
    EXPECT_FALSE(image->FindRegion("cup")->texture);
}
