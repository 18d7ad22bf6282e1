#include <gtest/gtest.h>

#include "engine/assets/TAssetMap.h"
#include "engine/render/ApngFormat.h"
#include "engine/render/TApngReader.h"
#include "engine/render/TTexture.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {

// Writes assets/<name>: a 4 × 4 animation stepping every 100 ms whose frame i
// is solid with red byte 10 × (i + 1); frame 2 covers only the 2 × 2 square at (1, 1).
void WriteAnimation(TRenderSandbox& env, const std::string& name)
{
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<SApngWriteFrame> frames;
    for (int i = 0; i < 4; ++i) {
        uint32_t side = i == 2 ? 2 : 4;
        pixels.emplace_back(side * side * 4, uint8_t(0));
        for (size_t p = 0; p < pixels.back().size(); p += 4) {
            pixels.back()[p] = uint8_t(10 * (i + 1));
            pixels.back()[p + 3] = 255;
        }
    }
    for (int i = 0; i < 4; ++i) {
        SApngWriteFrame f;
        f.rgba = pixels[i].data();
        f.width = f.height = i == 2 ? 2 : 4;
        f.x = f.y = i == 2 ? 1 : 0;
        f.delayNum = 100;
        f.delayDen = 1000;
        frames.push_back(f);
    }
    std::vector<uint8_t> file;
    ASSERT_TRUE(WriteApng(file, 4, 4, frames));
    env.sandbox.Dir().Write("assets/" + name, std::string(file.begin(), file.end()));
}

// Red byte of texel (x, y) (texels are B, G, R, A).
int Red(TTexture* t, int x, int y)
{
    int pitch = 0;
    uint8_t* texels = t->Lock(&pitch, false);
    if (!texels)
        return -1;
    int red = texels[y * pitch + x * 4 + 2];
    t->Unlock();
    return red;
}

}   // namespace

TEST(TTexture, AnimatedPictureStepsItsFramesIntoTheTexture)
{
    TRenderSandbox env;
    WriteAnimation(env, "fx/wings.apng");
    TSafePointer<TTexture*> p = env.manager->sharedMap->GetTexture("fx/wings.apng");
    ASSERT_TRUE(p);
    TTexture* t = p.Get();
    EXPECT_TRUE(t->TestFlags(kAssetLoaded));
    EXPECT_TRUE(t->TestFlags(kAssetAnimated));
    EXPECT_EQ(t->width, 4);
    EXPECT_EQ(t->kind, kTextureDynamic);
    EXPECT_EQ(Red(t, 0, 0), 10);

    t->Update(0.1f);
    EXPECT_EQ(Red(t, 0, 0), 20);
    t->Update(0.1f);   // frame 2 replaces only its square
    EXPECT_EQ(Red(t, 1, 1), 30);
    EXPECT_EQ(Red(t, 2, 2), 30);
    EXPECT_EQ(Red(t, 0, 0), 20);
    EXPECT_EQ(Red(t, 3, 3), 20);
    // Two steps in one update: frame 3, then frame 1 (frame 0 only at the start).
    t->Update(0.25f);
    EXPECT_EQ(Red(t, 1, 1), 20);
    EXPECT_EQ(t->animation->elapsed, 50);

    // A device loss re-creates the animation from its file.
    t->Unload();
    EXPECT_EQ(t->animation, nullptr);
    t->Load();
    EXPECT_EQ(Red(t, 0, 0), 10);
}

TEST(TTexture, BrokenAnimatedPictureGivesNoTexture)
{
    TRenderSandbox env;
    env.sandbox.Dir().Write("assets/fx/bad.apng", "\x89PNG\r\n\x1a\nnot really");
    EXPECT_FALSE(env.manager->sharedMap->GetTexture("fx/bad.apng"));
    EXPECT_FALSE(env.manager->sharedMap->GetTexture("fx/missing.apng"));
}
