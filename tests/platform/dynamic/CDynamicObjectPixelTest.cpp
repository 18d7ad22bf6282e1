#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "tests/platform/GLTestContext.h"
#include "tests/scene/DynTestSupport.h"

namespace {

class CDynamicObjectPixelTest : public TGLPixelTest {
protected:
    void SetUp() override
    {
        TGLPixelTest::SetUp();
        InstallSceneModels();
    }
};

// An asset manager for the length of a test, over the current folder.
struct TAssets {
    TAssets() { CreateAssetManager(); }
    ~TAssets() { DestroyAssetManager(); }
};

// Working folder changed for the length of a test.
struct TWorkingFolder {
    std::filesystem::path old = std::filesystem::current_path();
    explicit TWorkingFolder(const std::filesystem::path& p) { std::filesystem::current_path(p); }
    ~TWorkingFolder() { std::filesystem::current_path(old); }
};

// Colours within a step of rounding of each other, channel by channel (the
// target's alpha is not looked at).
bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        if (d < -2 || d > 2)
            return false;
    }
    return true;
}

} // namespace

TEST_F(CDynamicObjectPixelTest, QuadShowsAtItsFrameWithItsMaterialTransparency)
{
    TSandbox sandbox;
    std::vector<unsigned char> red(4 * 4 * 4);
    for (size_t i = 0; i < red.size(); i += 4)
        red[i] = red[i + 3] = 255;
    std::vector<unsigned char> png;
    lodepng::encode(png, red, 4, 4);
    sandbox.Dir().Write("assets/dyn/red.png", std::string(png.begin(), png.end()));
    // A 40 × 20 quad 5 units further right each frame; frame 5 is half transparent.
    sandbox.Dir().Write("assets/dyn/q.dyn",
                        DynFileBytes("frames 0 7\nanimation a 0 7 0\nmaterial 0 dyn/red.png 255 255 255 255 255 128 255 255\n" +
                                     DynQuad("q", 0, 200, 300, 0, 20, 10, 8, 5)));
    TAssets assets;
    CAnimator animator;
    CDynamicObject o(&animator, "q");
    ASSERT_TRUE(o.LoadDyn("assets/dyn/q.dyn"));
    for (int i = 0; i < 5; ++i)
        o.Update(0.033f);
    // A step draws the frame it leaves; standing still draws the current one.
    o.Update(0);
    o.Render();
    const uint32_t half = 0xFF800000u, black = 0xFF000000u;
    float left = 180 + 5 * 5, right = 220 + 5 * 5;
    EXPECT_TRUE(Near(gl->Pixel(static_cast<int>(left) + 1, 291), half)) << std::hex << gl->Pixel(206, 291);
    EXPECT_TRUE(Near(gl->Pixel(static_cast<int>(right) - 1, 309), half));
    EXPECT_TRUE(Near(gl->Pixel(225, 300), half));
    EXPECT_EQ(gl->Pixel(static_cast<int>(left) - 2, 300), black);
    EXPECT_EQ(gl->Pixel(static_cast<int>(right) + 2, 300), black);
    EXPECT_EQ(gl->Pixel(225, 288), black);
    EXPECT_EQ(gl->Pixel(225, 312), black);
}

// The demo walker, placed by its animator, walks 40 frames; the picture goes
// into the build tree (dynamic_walk.png) for a person to look at.
TEST_F(CDynamicObjectPixelTest, DemoWalkerWalksFortyFramesIntoAPicture)
{
    TWorkingFolder data(SourceDir() / "data");
    TAssets assets;
    CAnimator animator;
    animator.Load("dynamic/walker_anim.xml", false);
    auto* walker = SafeCast<CDynamicObject>(animator.GetModel("walker"));
    ASSERT_NE(walker, nullptr);
    walker->StartAnimation("walk", false);
    float step = static_cast<float>(walker->frameTime) / 1000.0f;
    for (int i = 0; i < 40; ++i)
        animator.Update(step);
    // Twice round the 20-frame loop.
    EXPECT_EQ(walker->frameCounter, 0);
    animator.Render();
    TRect r = walker->GetBounds("", false);
    ASSERT_GT(r.Width(), 50);
    ASSERT_GT(r.Height(), 100);
    std::vector<uint8_t> bgra(1280 * 768 * 4);
    ASSERT_TRUE(gl->device->ReadPixels(0, 0, 1280, 768, bgra.data()));
    int inside = 0, outside = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1280; ++x) {
            const uint8_t* p = &bgra[(static_cast<size_t>(y) * 1280 + x) * 4];
            bool lit = p[0] || p[1] || p[2];
            bool in = x >= r.left - 1 && x <= r.right + 1 && y >= r.top - 1 && y <= r.bottom + 1;
            (in ? inside : outside) += lit;
        }
    EXPECT_GT(inside, r.Width() * r.Height() / 4);
    EXPECT_EQ(outside, 0);
    std::vector<uint8_t> rgba(bgra.size());
    for (size_t i = 0; i < bgra.size(); i += 4) {
        rgba[i] = bgra[i + 2];
        rgba[i + 1] = bgra[i + 1];
        rgba[i + 2] = bgra[i];
        rgba[i + 3] = 255;
    }
    const char* bin = std::getenv("QM_BINARY_DIR");
    std::string out = std::string(bin ? bin : ".") + "/dynamic_walk.png";
    EXPECT_EQ(lodepng::encode(out, rgba, 1280, 768), 0u);
    // The XML twin walks the same way.
    CDynamicObject twin(&animator, "twin");
    ASSERT_TRUE(twin.LoadDynXml("dynamic/walker.xml"));
    twin.frameTime = walker->frameTime;
    twin.StartAnimation("walk", false);
    for (int i = 0; i < 40; ++i)
        twin.Update(step);
    EXPECT_EQ(twin.GetBounds("", false), r);
}
