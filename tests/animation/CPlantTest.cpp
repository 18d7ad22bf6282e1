#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "animation/CPlant.h"
#include "engine/render/TCellSprite.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"

namespace {
using TValues = std::map<std::string, std::string>;

// Loads a model over a picture of w × h in cellsX × cellsY cells.
template <class T>
void LoadGrid(T& model, TTexture& texture, int cellsX, int cellsY, TValues extra = {})
{
    model.SetTexture(TSafePointer<TTexture*>(&texture));
    extra["cells_x"] = std::to_string(cellsX);
    extra["cells_y"] = std::to_string(cellsY);
    model.LoadFromValues(extra);
}

// Sideways offset of every point row from where the grid laid it.
std::vector<float> RowOffsets(CPlant& plant)
{
    std::vector<float> out;
    for (auto& row : plant.GetCellSprite()->GetGrid())
        out.push_back(row[1].x - row[1].restX);
    return out;
}
} // namespace

TEST(CPlant, RowsSwayByTheirWeightTopMostBottomNot)
{
    TTexture texture{100, 500, kTextureManaged};
    CPlant plant(nullptr, "plant");
    EXPECT_TRUE(plant.IsKindOf(CCellSpriteModel::ClassId()));
    LoadGrid(plant, texture, 2, 4);
    EXPECT_FLOAT_EQ(plant.speed, 1);
    plant.Update(1);
    EXPECT_EQ(RowOffsets(plant), std::vector<float>(5, 0));   // not started
    plant.Start();
    EXPECT_FLOAT_EQ(plant.heightScale, 2);
    const float weights[5] = {1, 9 / 16.0f, 1 / 4.0f, 1 / 16.0f, 0};
    // Phases 1 and 2 put each row in turn at a crest or a trough of the sine.
    for (float phase : {1.0f, 2.0f}) {
        plant.Update(1);
        ASSERT_FLOAT_EQ(plant.phase, phase);
        std::vector<float> got = RowOffsets(plant);
        for (int i = 0; i <= 4; ++i) {
            float wave = std::sin((phase + static_cast<float>(i)) * 6.2831853f / 4);
            EXPECT_NEAR(got[static_cast<size_t>(i)], wave * 10 * 2 * weights[i], 1e-3) << phase << " row " << i;
        }
    }
    // A 500-pixel picture swings its top row by up to 20.
    plant.phase = 0;
    plant.Update(1);
    EXPECT_NEAR(RowOffsets(plant)[0], 20, 1e-3);
}

TEST(CPlant, WaveRepeatsEveryFourSeconds)
{
    for (int cellsY : {3, 4, 8}) {
        TTexture texture{64, 250, kTextureManaged};
        CPlant plant(nullptr, "plant");
        LoadGrid(plant, texture, 3, cellsY);
        plant.Start();
        plant.Update(0.3f);
        std::vector<float> before = RowOffsets(plant);
        for (int i = 0; i < 8; ++i)
            plant.Update(0.5f);
        std::vector<float> after = RowOffsets(plant);
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_NEAR(after[i], before[i], 1e-3) << cellsY << " row " << i;
    }
}

TEST(CShineRay, SweepRestartsPastTheGridAndLitPointsKeepTheirColour)
{
    TTexture texture{200, 100, kTextureManaged};
    CShineRay ray(nullptr, "ray");
    LoadGrid(ray, texture, 20, 4, {{"speed", "1"}});
    EXPECT_EQ(ray.rayWidth, 4);
    EXPECT_EQ(ray.amplitude, 255);
    for (auto& row : ray.GetCellSprite()->GetGrid())
        for (TCellPoint& p : row)
            ASSERT_EQ(p.baseColor >> 24, 0u);
    ray.Start();
    // 20 columns a second over 20 + 2 × 4 + 1 columns: a restart after 1.45 s.
    float t = 0;
    float restartAt = -1;
    for (int step = 0; step < 200 && restartAt < 0; ++step) {
        float before = ray.phase;
        ray.Update(0.01f);
        t += 0.01f;
        if (ray.phase < before)
            restartAt = t;
    }
    EXPECT_NEAR(restartAt, 1.45f, 0.011f);

    // At phase p a point lights up by the rule, and keeps that colour once the band moved on.
    ray.phase = 4.75f - 0.2f;
    ray.Update(0.01f);   // phase 4.75
    float s = 3 / 4.0f;  // row 0
    float d = std::cos(3.14159265f / 4 * (4 + 1 - 4.75f - s)) * 255 / (s * s * s * s + 1);
    TCellPoint& lit = *ray.GetCellSprite()->GetPoint(0, 1);
    EXPECT_EQ(lit.color >> 24, static_cast<uint32_t>(static_cast<int>(d)));
    // Half a period away (the bands repeat every two widths) it is not lit again.
    ray.phase = 8.25f;
    ray.Update(0);
    EXPECT_EQ(lit.color >> 24, static_cast<uint32_t>(static_cast<int>(d)));
}
