#include <gtest/gtest.h>

#include "engine/data/TXmlNode.h"
#include "engine/window/TWindowManager.h"
#include "scene/entities/CPlantEntity.h"
#include "tests/scene/SceneRigs.h"
#include "tests/scene/SceneTestSupport.h"

namespace {
// Plants over the layer "upper" (canvas 150..249 × 100..199, its left half transparent).
class CPlantEntityTest : public ::testing::Test {
protected:
    CPlantEntity* Plant(const std::string& id)
    {
        view = rig.LoadRoom("<PLANT id=\"" + id + "\" defModel=\"upper\"/>");
        auto* plant = SafeCast<CPlantEntity>(view->FindEntity(id));
        // Its pivot in the middle of the picture, as the tree layers place it.
        if (plant)
            plant->SetCenter(50, 50);
        return plant;
    }
    // The plant's hover test with the mouse at that canvas point.
    void HoverAt(CPlantEntity& plant, int x, int y)
    {
        MousePos = TPoint(x, y);
        EXPECT_FALSE(plant.OnHover(x, y, x, y));
    }
    void TearDown() override { MousePos = TPoint(); }

    TRoomRig rig;
    CView* view = nullptr;
};
} // namespace

TEST_F(CPlantEntityTest, TouchSwaysFiveTimesFasterAndSlowsBack)
{
    CPlantEntity* plant = Plant("fern*");
    ASSERT_NE(plant, nullptr);
    EXPECT_EQ(plant->GetKind(), "PLANT");
    EXPECT_TRUE(plant->sways);
    plant->Update(0.1f);
    EXPECT_EQ(plant->speedFactor, 1);
    // The transparent half does not count; the opaque one does.
    HoverAt(*plant, 160, 150);
    EXPECT_EQ(plant->speedFactor, 1);
    EXPECT_FALSE(plant->hovered);
    HoverAt(*plant, 230, 150);
    EXPECT_EQ(plant->speedFactor, 5);
    EXPECT_TRUE(plant->hovered);
    plant->Update(1);
    EXPECT_FLOAT_EQ(plant->speedFactor, 4);
    // Touched again while still above 1: no restart, neither staying nor after leaving.
    HoverAt(*plant, 231, 150);
    HoverAt(*plant, 400, 400);
    EXPECT_FALSE(plant->hovered);
    HoverAt(*plant, 230, 150);
    EXPECT_FLOAT_EQ(plant->speedFactor, 4);
    for (int i = 0; i < 5; ++i)
        plant->Update(1);
    EXPECT_EQ(plant->speedFactor, 1);
    // Back at its own pace, a new touch (after the mouse left) sways it again.
    HoverAt(*plant, 400, 400);
    HoverAt(*plant, 230, 150);
    EXPECT_EQ(plant->speedFactor, 5);
}

TEST_F(CPlantEntityTest, PlantWithoutStarKeepsItsPace)
{
    CPlantEntity* plant = Plant("fern");
    ASSERT_NE(plant, nullptr);
    EXPECT_FALSE(plant->sways);
    plant->Update(0.1f);
    HoverAt(*plant, 230, 150);
    plant->Update(0.1f);
    EXPECT_EQ(plant->speedFactor, 0);
    EXPECT_FALSE(plant->hovered);
}

TEST_F(CPlantEntityTest, PixelTestNeedsTheBoxAndAnOpaqueTexel)
{
    CPlantEntity* plant = Plant("fern*");
    ASSERT_NE(plant, nullptr);
    const struct {
        int x, y;
        bool hit;
    } cases[] = {{200, 100, true}, {249, 199, true}, {199, 150, false}, {250, 150, false}, {230, 200, false},
                 {230, 99, false}};
    for (const auto& c : cases)
        EXPECT_EQ(plant->HitTestPixel(TPoint(c.x, c.y)), c.hit) << c.x << "," << c.y;
}
