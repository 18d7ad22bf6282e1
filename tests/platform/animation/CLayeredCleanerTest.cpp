#include <gtest/gtest.h>

#include <map>
#include <string>

#include "animation/CLayeredCleaner.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/render/TCellSprite.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {
// A 40 × 40 picture "pic" whose sheet "view/" holds its bubble and blur layers.
struct TLayeredFixture {
    TLayeredFixture()
    {
        render.WritePng("pic.png", 40, 40, [](int, int) { return 0xFFFFFFFFu; });
        render.WritePng("view/sheet.png", 64, 64, [](int, int) { return 0x00FF00FFu; });
        render.sandbox.Dir().Write("assets/view/batch.xml", R"(<BATCH name="sheet" w="64" h="64">
            <ITEM id="pic_bubble" left="0" top="0" right="40" bottom="40"/>
            <ITEM id="pic_blur" left="20" top="20" right="60" bottom="60"/></BATCH>)");
        layers.Load("view/");
        animator.layeredImage = &layers;
        cleaner.SetTexture("pic");
        std::map<std::string, std::string> values{{"up", "true"}, {"id", "pic"}, {"cells_x", "4"}, {"cells_y", "4"}};
        cleaner.LoadFromValues(values);
    }
    int Alpha(TCellSprite& sprite, int row, int col) { return CCleaner::AlphaOf(*sprite.GetPoint(row, col)); }

    TRenderSandbox render;
    TLayeredImage layers{render.manager->sharedMap.get()};
    CAnimator animator;
    CLayeredCleaner cleaner{&animator, "cleaner"};
};
} // namespace

TEST(CLayeredCleaner, LayersFollowMarksAndCleaning)
{
    TLayeredFixture fx;
    ASSERT_NE(fx.cleaner.bubbleGrid, nullptr);
    ASSERT_NE(fx.cleaner.blurGrid, nullptr);
    EXPECT_EQ(fx.cleaner.blurRect[0], 20);
    // Nothing is marked yet: both layers are transparent.
    EXPECT_EQ(fx.Alpha(fx.cleaner.bubbleSprite, 2, 2), 0);
    EXPECT_EQ(fx.Alpha(fx.cleaner.blurSprite, 2, 2), 0);
    // Cells of 10 units: the stroke on the centre point rubs it to 128 and
    // marks the points up to 20 away; (2, 4) lies exactly on the radius.
    ASSERT_TRUE(fx.cleaner.Brush(RubAndMark, 0, 0));
    EXPECT_EQ(fx.Alpha(*fx.cleaner.GetCellSprite(), 2, 2), 128);
    struct {
        int row, col, bubble, blur;
    } cases[] = {
        {2, 2, 255 - 128, 255 - 128},   // marked (full), then rubbed: both follow the dirt left
        {2, 3, 255 - 32, 255 - 32},
        {2, 4, 255, 255},                // marked, not rubbed
        {0, 0, 0, 0},                    // not marked
    };
    for (auto& c : cases) {
        EXPECT_EQ(fx.Alpha(fx.cleaner.bubbleSprite, c.row, c.col), c.bubble) << c.row << "," << c.col;
        EXPECT_EQ(fx.Alpha(fx.cleaner.blurSprite, c.row, c.col), c.blur) << c.row << "," << c.col;
    }
    fx.cleaner.pos.Set(TVec2(300, 200));
    fx.cleaner.Update(0);
    EXPECT_EQ(fx.cleaner.bubbleSprite.x, 300);
    EXPECT_EQ(fx.cleaner.blurSprite.y, 200);
}

TEST(CLayeredCleaner, GlowPassDrawsAdditivelyBeforeTheLayers)
{
    TLayeredFixture fx;
    auto& draws = fx.render.device->draws;
    fx.cleaner.Render();
    ASSERT_EQ(draws.size(), 3u);   // picture, blur, bubble
    draws.clear();
    fx.cleaner.shine.Set(1);
    fx.cleaner.Render();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].blendMode, 0);
    EXPECT_EQ(draws[1].blendMode, 1);
    // Dimmed for the glow (up: 96 × 0.5), then given its alpha back.
    EXPECT_EQ(draws[1].vertices[0].color >> 24, 48u);
    EXPECT_EQ(fx.cleaner.GetCellSprite()->GetPoint(0, 0)->color >> 24, 0u);
    EXPECT_EQ(fx.cleaner.GetSprite()->blendMode, 0);
}
