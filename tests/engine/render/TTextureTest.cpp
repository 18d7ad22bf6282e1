#include <gtest/gtest.h>

#include "engine/assets/TAssetMap.h"
#include "engine/render/TTexture.h"
#include "engine/util/Time.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {

// A 4 × 4 texture whose texel (x, y) has alpha 16·(4y + x) and red x, green y.
std::unique_ptr<TTexture> GradientTexture()
{
    auto t = std::make_unique<TTexture>(4, 4, kTextureManaged);
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            rgba.insert(rgba.end(), {uint8_t(x), uint8_t(y), 0, uint8_t(16 * (4 * y + x))});
    t->CopyImageToRect(rgba.data(), 0, 0, 4, 4);
    return t;
}

}  // namespace

TEST(TTexture, IsKindOfItsChain)
{
    TTexture t;
    EXPECT_TRUE(t.IsKindOf(TTexture::ClassId()));
    EXPECT_TRUE(t.IsKindOf(TAsset::ClassId()));
}

TEST(TTexture, TexelQueriesTakeFractionsInsideZeroToOneElsePixelsAndClamp)
{
    TRenderSandbox env;
    auto t = GradientTexture();
    struct Case {
        float x, y;
        int alpha;
    } cases[] = {
        {1, 1, 16 * 15},     // both in 0..1: fractions, the bottom-right texel
        {1, 2, 16 * 9},      // pixel (1, 2)
        {0.5f, 0.25f, 16 * 6},
        {2, 0.5f, 16 * 2},   // 2 is not a fraction, so 0.5 is a pixel too
        {10, 10, 16 * 15},   // outside: nearest edge texel
        {-3, 2, 16 * 8},     // negative: column 0
        {-2e11f, 3e11f, 16 * 12},   // far beyond any int: still the nearest edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(t->GetAlphaAt(c.x, c.y), c.alpha) << c.x << "," << c.y;
    uint32_t pixel = 0;
    t->GetPixelAt(3, 2, pixel);
    EXPECT_EQ(pixel, (16u * 11) << 24 | 3u << 16 | 2u << 8);
    EXPECT_FALSE(t->IsOpaqueAt(0, 0));
    EXPECT_TRUE(t->IsOpaqueAt(1, 0));
}

TEST(TTexture, CopyImageToRectSwapsRedAndBlueAndClipsAtTheEdges)
{
    TRenderSandbox env;
    TTexture t(4, 4, kTextureManaged);
    // A 3 × 3 picture placed at (-1, 2): its first column and last row fall
    // outside. Pixels are read where a coordinate is above 1 (not a fraction).
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            rgba.insert(rgba.end(), {uint8_t(10 * x + y), 0x22, 0x33, uint8_t(0x80 + 3 * y + x)});
    t.CopyImageToRect(rgba.data(), -1, 2, 2, 5);
    struct Case {
        int x, y;
        uint32_t pixel;  // ARGB
    } cases[] = {
        {0, 2, 0x81u << 24 | 10u << 16 | 0x2233u},      // picture (1, 0)
        {1, 3, 0x85u << 24 | 21u << 16 | 0x2233u},      // picture (2, 1)
        {2, 2, 0},                                      // right of the picture: untouched
        {2, 1, 0},                                      // above it: untouched
    };
    for (const Case& c : cases) {
        uint32_t pixel = 0xDEADBEEFu;
        t.GetPixelAt(static_cast<float>(c.x), static_cast<float>(c.y), pixel);
        EXPECT_EQ(pixel, c.pixel) << c.x << "," << c.y;
    }
}

TEST(TTexture, UnloadedTextureAnswersOpaqueAndUnreadableAnswersTransparent)
{
    TRenderSandbox env;
    TTexture unloaded;
    EXPECT_TRUE(unloaded.IsOpaqueAt(0, 0));
    EXPECT_EQ(unloaded.GetAlphaAt(0, 0), 1);
    uint32_t pixel = 7;
    unloaded.GetPixelAt(0, 0, pixel);
    EXPECT_EQ(pixel, 7u);

    auto t = GradientTexture();
    env.device->failLock = true;
    EXPECT_FALSE(t->IsOpaqueAt(3, 3));
    EXPECT_EQ(t->GetAlphaAt(3, 3), 0);
    int pitch = 5;
    EXPECT_EQ(t->Lock(&pitch, false), nullptr);
    EXPECT_EQ(pitch, 0);
}

TEST(TTexture, RegionOfTaggedPointerSetsSizeAndOffsetsQueries)
{
    TRenderSandbox env;
    auto t = GradientTexture();
    TRect region(2, 1, 4, 3);
    TSafePointer<TTexture*> p(t.get());
    p.tag = &region;
    EXPECT_EQ(p->GetWidth(), 2);
    EXPECT_EQ(p->GetHeight(), 2);
    EXPECT_EQ(p->GetAlphaAt(0, 0), 16 * 6);  // region texel (0, 0) is texel (2, 1)
    TSafePointer<TTexture*> plain(t.get());
    EXPECT_EQ(plain->GetWidth(), 4);
    p->Bind();
    EXPECT_FLOAT_EQ(env.device->current.texTransform[0], 0.5f);
    EXPECT_FLOAT_EQ(env.device->current.texTransform[3], 0.25f);
    EXPECT_EQ(env.device->current.texture, t->GetHandle());
}

TEST(TTexture, MapLoadsPicturesAndPadsOddSizes)
{
    TRenderSandbox env;
    env.WritePng("square.png", 4, 2, [](int x, int) { return x == 0 ? 0xFF000080u : 0x00FF00FFu; });
    env.WritePng("odd.png", 300, 200, [](int x, int y) { return x == 299 && y == 199 ? 0x0000FFFFu : 0u; });

    TSafePointer<TTexture*> square = env.manager->sharedMap->GetTexture("square");
    ASSERT_TRUE(square);
    EXPECT_EQ(square.GetRaw()->GetName(), "assets/square.png");
    EXPECT_EQ(square->GetWidth(), 4);
    EXPECT_EQ(square->GetAlphaAt(0, 0), 0x80);
    uint32_t pixel = 0;
    square->GetPixelAt(0, 0, pixel);
    EXPECT_EQ(pixel, 0x80FF0000u);  // R, G, B, A bytes became A R G B
    EXPECT_EQ(env.manager->sharedMap->GetTexture("square.png").GetRaw(), square.GetRaw());

    TSafePointer<TTexture*> odd = env.manager->sharedMap->GetTexture("odd");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd.GetRaw()->width, 512);
    EXPECT_EQ(odd.GetRaw()->height, 256);
    EXPECT_EQ(odd->GetWidth(), 300);
    EXPECT_EQ(odd->GetHeight(), 200);
    EXPECT_EQ(odd->GetAlphaAt(299, 199), 255);
    EXPECT_EQ(odd->GetAlphaAt(300, 100), 0);
    TSafePointer<TTexture*> again = env.manager->sharedMap->GetTexture("odd");
    EXPECT_EQ(again.tag, odd.tag);
}

TEST(TTexture, MissingOrUndecodablePicturesFail)
{
    TRenderSandbox env;
    EXPECT_FALSE(env.manager->sharedMap->GetTexture("absent"));
    // A header that promises 4 × 4 over data that does not decode.
    std::string bad("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x04\0\0\0\x04\x08\x06\0\0\0junkjunk", 37);
    env.sandbox.Dir().Write("assets/bad.png", bad);
    testing::internal::CaptureStderr();
    TSafePointer<TTexture*> p = env.manager->sharedMap->GetTexture("bad");
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p.GetRaw()->TestFlags(kAssetLoadFailed));
    EXPECT_TRUE(p.GetRaw()->TestFlags(kAssetUnreferenced));
    EXPECT_FALSE(p.GetRaw()->TestFlags(kAssetLoaded));
    EXPECT_EQ(err, "render: cannot decode picture: assets/bad.png\n");
    env.manager->sharedMap->Update(0);
    EXPECT_FALSE(p);  // the map dropped it
}

// A named blank texture is shared while the size stays; another size replaces
// and deletes it (text renderings whose box grows depend on it).
TEST(TTexture, NamedBlankTextureOfAnotherSizeReplacesTheCachedOne)
{
    TRenderSandbox env;
    TSafePointer<TTexture*> first = env.manager->CreateTexture(64, 32, kTextureTarget, "label");
    ASSERT_TRUE(first);
    const int before = env.manager->blankMap->Count();
    TSafePointer<TTexture*> bigger = env.manager->CreateTexture(128, 32, kTextureTarget, "label");
    ASSERT_TRUE(bigger);
    EXPECT_EQ(bigger->width, 128);
    EXPECT_EQ(bigger->height, 32);
    EXPECT_FALSE(first);  // deleted at once
    EXPECT_EQ(env.manager->blankMap->Count(), before);
    EXPECT_EQ(env.manager->CreateTexture(128, 32, kTextureManaged, "label").GetRaw(), bigger.GetRaw());
    // Unnamed ones are never shared.
    EXPECT_NE(env.manager->CreateTexture(128, 32, kTextureTarget, "").GetRaw(), bigger.GetRaw());
}

TEST(TTexture, BlankTexturesAreNotReloadedAndIdleAfterOneSecond)
{
    TRenderSandbox env;
    int32_t now = 5000;
    SetTimeSourceForTest([&] { return now; });
    TSafePointer<TTexture*> target = env.manager->CreateTexture(64, 32, kTextureTarget, "buffer");
    ASSERT_TRUE(target);
    EXPECT_EQ(env.manager->CreateTexture(64, 32, kTextureTarget, "buffer").GetRaw(), target.GetRaw());
    EXPECT_FALSE(env.manager->CreateTexture(0, 32, kTextureTarget, ""));
    target->Bind();
    now += 1001;
    target->Update(0);
    EXPECT_TRUE(target->TestFlags(kAssetIdle));
    target->Unload();
    target->Load();
    EXPECT_TRUE(target->TestFlags(kAssetLoadFailed));
    SetTimeSourceForTest(nullptr);
}

namespace {
// The test's clock reads now and counts its reads in reads.
void CountClockReads(const int32_t& now, int& reads)
{
    SetTimeSourceForTest([&now, &reads] {
        ++reads;
        return now;
    });
}
}  // namespace

TEST(TTexture, AnAssetUpdateReadsTheClockOnceForAllItsTextures)
{
    TRenderSandbox env;
    int32_t now = 5000;
    int reads = 0;
    CountClockReads(now, reads);
    std::vector<TSafePointer<TTexture*>> textures;
    for (const char* name : {"a", "b", "c", "d"}) {
        textures.push_back(env.manager->CreateTexture(8, 8, kTextureTarget, name));
        textures.back()->Bind();
    }
    now += 1001;
    textures[0]->Bind();  // used again: outside the update, a bind reads the clock itself
    reads = 0;
    env.manager->Update(0);
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(textures[0]->TestFlags(kAssetIdle));
    for (size_t i = 1; i < textures.size(); ++i)
        EXPECT_TRUE(textures[i]->TestFlags(kAssetIdle)) << i;
    SetTimeSourceForTest(nullptr);
}

TEST(TTexture, LastUseIsTheStartOfTheFrameItWasDrawnIn)
{
    TRenderSandbox env;
    int32_t now = 100;
    int reads = 0;
    CountClockReads(now, reads);
    TTexture t(8, 8, kTextureManaged), u(8, 8, kTextureManaged);
    t.Bind();
    EXPECT_EQ(t.lastUse, 100);
    now = 150;
    t.Bind();  // before the first frame every bind reads the clock
    EXPECT_EQ(t.lastUse, 150);
    now = 180;
    RenderContext->ClearFrame();
    reads = 0;
    now = 200;
    t.Bind();
    u.Bind();
    now = 300;
    t.Bind();
    EXPECT_EQ(reads, 0);  // the frame's binds read no clock
    EXPECT_EQ(t.lastUse, 180);
    EXPECT_EQ(u.lastUse, 180);
    now = 1400;
    RenderContext->ClearFrame();
    t.Bind();
    EXPECT_EQ(t.lastUse, 1400);
    now = 2401;
    t.Update(0);
    u.Update(0);
    EXPECT_TRUE(t.TestFlags(kAssetIdle));
    EXPECT_TRUE(u.TestFlags(kAssetIdle));
    SetTimeSourceForTest(nullptr);
}
