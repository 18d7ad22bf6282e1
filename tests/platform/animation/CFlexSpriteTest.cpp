/*
 * Checks that a hit on a flexible strip is decided by the alpha of the texel drawn under the
 * point, by laying one picture along a single segment at two angles and probing points inside and
 * outside it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animation/CFlexSprite.h"
#include "engine/render/TTexture.h"
#include "tests/engine/render/RenderTestSupport.h"

TEST(CFlexSprite, HitTestReadsTheTexelDrawnUnderThePoint)
{
    TRenderSandbox render;
    // 20 × 20, opaque only in its top-left quarter.
    TTexture picture(20, 20, kTextureManaged);
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            rgba.insert(rgba.end(), {255, 255, 255, uint8_t(x < 10 && y < 10 ? 255 : 0)});
    picture.CopyImageToRect(rgba.data(), 0, 0, 20, 20);
    // One segment centred on (10, 0): the picture spans 0..20 × −10..10, or
    // upside down and mirrored when the segment is turned half round.
    const struct {
        float angle;
        TPoint p;
        bool hit;
    } cases[] = {
        {0, {5, -5}, true},     {0, {15, -5}, false},    {0, {5, 5}, false},
        {kPi, {15, 5}, true},   {kPi, {5, -5}, false},   {kPi, {5, 5}, false},
        {0, {25, 0}, false},    {kPi, {10, 11}, false},
    };
    // Half a turn about (10, 0) takes (x, y) to (20 - x, -y). So (15, 5) comes from (5, -5), the
    // opaque texel (5, 5), while (5, -5) comes from (15, 5), the clear texel (15, 15).
    for (const auto& c : cases) {
        CFlexSprite strip(nullptr, "strip");
        strip.SetTexture(TSafePointer<TTexture*>(&picture));
        strip.cellsX = 1;
        strip.cellsY = 1;
        strip.Rebuild();
        ASSERT_TRUE(strip.BuildStrip({{10, 0, c.angle}}));
        EXPECT_EQ(strip.HitTest(c.p), c.hit) << c.angle << " at " << c.p.x << "," << c.p.y;
    }
}
