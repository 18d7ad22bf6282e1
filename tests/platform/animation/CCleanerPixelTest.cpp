#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/CCleaner.h"
#include "engine/render/TCellSprite.h"
#include "engine/render/TTexture.h"
#include "tests/platform/GLTestContext.h"

namespace {
constexpr int kSize = 100;      // picture side
constexpr int kCells = 4;       // cells across and down: 25 units each
constexpr float kCell = 25;
constexpr float kLeft = 150, kTop = 150;   // the picture centred on (200, 200)
constexpr float kRadius = 40;

// What the falloff rule gives a dirty point after plain strokes centred on
// each of `strokes` in turn: ((radius - d) / radius)² × 128 each, whole, at most 255.
int RubbedAlpha(TVec2 point, const std::vector<TVec2>& strokes)
{
    float a = 0;
    for (TVec2 s : strokes) {
        float d = std::hypot(point.x - s.x, point.y - s.y);
        float f = d <= kRadius ? (kRadius - d) / kRadius : 0;
        a = std::trunc(std::min(a + f * f * 128, 255.0f));
    }
    return static_cast<int>(a);
}

// The drawn alpha inside a cell from its corners, as the two triangles of the
// cell (split along top-left to bottom-right) interpolate it; u right, v down.
float CellAlpha(const int corner[2][2], float u, float v)
{
    float tl = static_cast<float>(corner[0][0]), tr = static_cast<float>(corner[0][1]);
    float bl = static_cast<float>(corner[1][0]), br = static_cast<float>(corner[1][1]);
    if (u >= v)
        return tl + u * (tr - tl) + v * (br - tr);
    return tl + v * (bl - tl) + u * (br - bl);
}
} // namespace

TEST(CCleanerPixel, HalfRubbedPictureShowsThroughByTheFalloff)
{
    TGLTestContext gl;
    ASSERT_TRUE(gl.Ok());
    gl.BeginFrame();
    auto texture = std::make_unique<TTexture>(kSize, kSize, kTextureManaged);
    std::vector<uint8_t> red;
    for (int i = 0; i < kSize * kSize; ++i)
        red.insert(red.end(), {255, 0, 0, 255});
    texture->CopyImageToRect(red.data(), 0, 0, kSize, kSize);

    CCleaner cleaner(nullptr, "cleaner");
    cleaner.SetTexture(TSafePointer<TTexture*>(texture.get()));
    cleaner.pos.Set(TVec2(200, 200));
    std::map<std::string, std::string> values{
        {"up", "true"}, {"radius", "40"}, {"cells_x", "4"}, {"cells_y", "4"}};
    cleaner.LoadFromValues(values);
    // Two strokes on the point (1, 1), one on (3, 3): the top-left half rubbed through.
    const std::vector<TVec2> strokes{{175, 175}, {175, 175}, {225, 225}};
    for (TVec2 s : strokes)
        ASSERT_TRUE(cleaner.Brush(Rub, static_cast<int>(s.x), static_cast<int>(s.y)));

    int expected[kCells + 1][kCells + 1];
    for (int r = 0; r <= kCells; ++r)
        for (int c = 0; c <= kCells; ++c) {
            TVec2 point(kLeft + kCell * static_cast<float>(c), kTop + kCell * static_cast<float>(r));
            expected[r][c] = RubbedAlpha(point, strokes);
            ASSERT_EQ(CCleaner::AlphaOf(*cleaner.GetCellSprite()->GetPoint(r, c)), expected[r][c]) << r << "," << c;
        }
    ASSERT_EQ(expected[1][1], 255);
    ASSERT_EQ(expected[3][3], 128);

    cleaner.Render();
    // Red over black, scaled by the alpha interpolated from the grid points.
    int checked = 0;
    for (int py = static_cast<int>(kTop) + 2; py < static_cast<int>(kTop) + kSize; py += 5)
        for (int px = static_cast<int>(kLeft) + 2; px < static_cast<int>(kLeft) + kSize; px += 5) {
            // Pixels are sampled at whole canvas units, as the device's pixel centres lie.
            float x = static_cast<float>(px) - kLeft, y = static_cast<float>(py) - kTop;
            int c = static_cast<int>(x / kCell), r = static_cast<int>(y / kCell);
            const int corner[2][2] = {{expected[r][c], expected[r][c + 1]}, {expected[r + 1][c], expected[r + 1][c + 1]}};
            float a = CellAlpha(corner, x / kCell - static_cast<float>(c), y / kCell - static_cast<float>(r));
            uint32_t pixel = gl.Pixel(px, py);
            EXPECT_NEAR(static_cast<float>((pixel >> 16) & 0xFF), a, 3.0f) << px << "," << py;
            EXPECT_EQ(pixel & 0xFFFF, 0u) << px << "," << py;
            ++checked;
        }
    EXPECT_EQ(checked, 400);
    // Outside the picture nothing was drawn.
    EXPECT_EQ(gl.Pixel(140, 200), 0xFF000000u);
}
