#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "animation/CAnimator.h"
#include "engine/assets/TAssetManager.h"
#include "engine/util/TRandom.h"
#include "scene/SceneModels.h"
#include "scene/particles/CParticle.h"
#include "tests/platform/GLTestContext.h"
#include "tests/support/TestSupport.h"

namespace {

// A burst of forty particles of a white 8 × 8 picture at one and a half times
// its size, unturned, each adding red 60 and green 30 where it lies.
const char* kBurst = R"(<ANIMATOR><MODEL type="part_system" id="burst">
    <EMITTER type="simple" count="40" instant_emit="true">
      <SOURCE type="circle" x="640" y="384" r="60"/>
      <DEST type="circle" x="640" y="384" r="200"/>
      <CREATOR><LIFETIME val="10"/><VEL val="40" dif="20"/><ANGLE val="0"/><SCALE val="1.5"/>
        <COLOR><VAL t="0" a="255" r="60" g="30" b="0"/><VAL t="1" a="255" r="60" g="30" b="0"/></COLOR>
      </CREATOR>
    </EMITTER>
    <PARTICLE geometry="sprite" texture="spark" render="add"/>
  </MODEL></ANIMATOR>)";

constexpr float kHalf = 4 * 1.5f;   // half the drawn quad's side
constexpr int kLeft = 380, kTop = 124, kSide = 520;   // the area checked, around the burst

// How many quads cover the pixel centre (x, y) (whole coordinates); -1 when a
// quad's edge passes so close that rasterisation may go either way.
int Cover(const CParticleSystem& system, float x, float y)
{
    int n = 0;
    for (const auto& p : system.GetParticles()) {
        float dx0 = x - (p->x - kHalf), dx1 = p->x + kHalf - x;
        float dy0 = y - (p->y - kHalf), dy1 = p->y + kHalf - y;
        for (float d : {dx0, dx1, dy0, dy1})
            if (std::abs(d) < 0.05f)
                return -1;
        n += dx0 > 0 && dx1 > 0 && dy0 > 0 && dy1 > 0;
    }
    return n;
}

} // namespace

TEST(CParticleSystemPixel, SeededBurstAddsItsColourWhereTheQuadsLie)
{
    TSandbox sandbox;
    TGLTestContext gl;
    ASSERT_TRUE(gl.Ok());
    CreateAssetManager();
    InstallSceneModels();
    {
        std::vector<unsigned char> white(8 * 8 * 4, 255);
        std::filesystem::create_directories("assets");
        ASSERT_EQ(lodepng::encode("assets/spark.png", white, 8, 8), 0u);
        sandbox.Dir().Write("assets/burst.xml", kBurst);
        CAnimator animator;
        EngineSrand(2024);
        animator.Load("burst.xml", false);
        auto* system = SafeCast<CParticleSystem>(animator.GetModel("burst"));
        ASSERT_NE(system, nullptr);
        for (int frame = 0; frame < 60; ++frame)
            animator.Update(1.0f / 60);
        ASSERT_EQ(system->GetParticleCount(), 40);

        gl.BeginFrame();
        animator.Render();
        std::vector<uint8_t> bgra(static_cast<size_t>(kSide) * kSide * 4);
        ASSERT_TRUE(gl.device->ReadPixels(kLeft, kTop, kSide, kSide, bgra.data()));
        int checked = 0, overlapped = 0, lit = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                int n = Cover(*system, static_cast<float>(kLeft + x), static_cast<float>(kTop + y));
                if (n < 0)
                    continue;
                const uint8_t* p = &bgra[(static_cast<size_t>(y) * kSide + x) * 4];
                ASSERT_EQ(p[2], std::min(60 * n, 255)) << kLeft + x << "," << kTop + y << " covered " << n;
                ASSERT_EQ(p[1], std::min(30 * n, 255)) << kLeft + x << "," << kTop + y;
                ASSERT_EQ(p[0], 0);
                ++checked;
                lit += n > 0;
                overlapped += n > 1;
            }
        // The quads moved apart but not all of them: overlaps show the colours adding up.
        EXPECT_GT(lit, 2000);
        EXPECT_GT(overlapped, 20);
        EXPECT_GT(checked, kSide * kSide * 9 / 10);
        // Additive drawing leaves normal blending behind.
        EXPECT_EQ(RenderContext->state.blendMode, 0);
    }
    DestroyAssetManager();
}
