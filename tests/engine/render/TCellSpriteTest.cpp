/*
 * Checks a sprite cut into a grid of cells whose corner points can be moved and coloured one by
 * one. Each cell is drawn as two triangles of six vertices, and a point shared by several cells
 * owns a vertex in each triangle that meets there. The tests change points or the whole sprite,
 * then read the result back from the points, from the local vertices, from the transformed copy in
 * bufferData, or from the draws the headless device recorded.
 */
#include <gtest/gtest.h>

#include "engine/render/TCellSprite.h"
#include "engine/render/TTexture.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {

int Alpha(uint32_t argb)
{
    return int(argb >> 24);
}

// A cell sprite of cx × cy cells over the rectangle (0, 0, w, h) of a blank 128 × 64 texture.
struct TCellFixture {
    TCellFixture(int cx, int cy, int w, int h)
    {
        sprite.BuildGrid(cx, cy);
        sprite.SetTexture(env.manager->CreateTexture(128, 64, kTextureManaged, ""));
        sprite.SetSourceRect(0, 0, w, h);
    }
    // Declared before the sprite so that the render context and the asset manager are built first
    // and outlive it.
    TRenderSandbox env;
    TCellSprite sprite;
};

}   // namespace

// Points are addressed as (row, column), so 3 × 2 cells give 3 rows of 4 points and 3 × 2 × 6 = 36
// vertices. The diagonal joins a cell's top-left and bottom-right corners, which therefore count
// twice and the other two once. An interior point meets all four kinds of corner: 2 + 2 + 1 + 1 =
// 6.
TEST(TCellSprite, GridHasOneMorePointThanCellsEachWay)
{
    TCellSprite sprite;
    sprite.BuildGrid(3, 2);
    ASSERT_EQ(sprite.GetGrid().size(), 3u);
    EXPECT_EQ(sprite.GetGrid()[0].size(), 4u);
    EXPECT_EQ(sprite.vertexBuffer->count, 36);
    float cx = 0, cy = 0;
    sprite.GetCellCounts(cx, cy);
    EXPECT_EQ(cx, 3.0f);
    EXPECT_EQ(cy, 2.0f);
    // Interior points carry six vertices, corners one or two.
    EXPECT_EQ(sprite.GetPoint(1, 1)->vertexCount, 6);
    EXPECT_EQ(sprite.GetPoint(0, 0)->vertexCount, 2);
    EXPECT_EQ(sprite.GetPoint(2, 3)->vertexCount, 2);
    EXPECT_EQ(sprite.GetPoint(0, 3)->vertexCount, 1);
    EXPECT_EQ(sprite.GetPoint(3, 0), nullptr);
}

// Too small a count is raised to 1 silently, while one above the bound is cut and reported on
// stderr. The largest int checks that the limit is applied before the count is used, since adding
// 1 to it would overflow.
TEST(TCellSprite, CellCountsAreHeldBetweenOneAndTheBound)
{
    struct SCase {
        int x, y;
        int wantX, wantY;
    } cases[] = {{0, -3, 1, 1}, {100000, 100000, TCellSprite::kMaxCellsPerSide, TCellSprite::kMaxCellsPerSide},
                 {5, 2147483647, 5, TCellSprite::kMaxCellsPerSide}};
    for (const SCase& c : cases) {
        TCellSprite sprite;
        testing::internal::CaptureStderr();
        sprite.BuildGrid(c.x, c.y);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(sprite.GetCellsX(), c.wantX);
        EXPECT_EQ(sprite.GetCellsY(), c.wantY);
        EXPECT_EQ(sprite.GetGrid().size(), static_cast<size_t>(c.wantY + 1));
        EXPECT_EQ(sprite.vertexBuffer->count, c.wantX * c.wantY * 6);
        EXPECT_EQ(err.empty(), c.x <= TCellSprite::kMaxCellsPerSide && c.y <= TCellSprite::kMaxCellsPerSide) << err;
    }
}

TEST(TCellSprite, PointsAndTextureCoordinatesFollowTruncatedSteps)
{
    TCellFixture f(2, 2, 101, 60);
    // Origin -(101 div 2) = -50; steps of 50.5 truncate to 0, 50, 101.
    EXPECT_EQ(f.sprite.GetPoint(0, 0)->GetPosition(), TVec2(-50, -30));
    // The centre is -50 + 50 = 0 and the last point -50 + 101 = 51, so the left cells are 50 wide
    // and the right ones 51.
    EXPECT_EQ(f.sprite.GetPoint(1, 1)->GetPosition(), TVec2(0, 0));
    EXPECT_EQ(f.sprite.GetPoint(2, 2)->GetPosition(), TVec2(51, 30));
    // Cell (0, 1): bottom-left, top-left, bottom-right, bottom-right, top-left, top-right.
    const SVertex* v = &f.sprite.vertices[6];
    // Texture coordinates use the same truncated steps as the positions, divided by the texture's
    // 128 × 64 size.
    const float uA = 50 / 128.0f, uB = 101 / 128.0f, vA = 0, vB = 30 / 64.0f;
    const float expect[6][4] = {{0, 0, uA, vB}, {0, -30, uA, vA}, {51, 0, uB, vB},
                                {51, 0, uB, vB}, {0, -30, uA, vA}, {51, -30, uB, vA}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].x, expect[i][0]) << i;
        EXPECT_EQ(v[i].y, expect[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].u, expect[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expect[i][3]) << i;
        EXPECT_EQ(v[i].color, 0xFFFFFFFFu) << i;
    }
}

TEST(TCellSprite, MovingOnePointTouchesOnlyItsVertices)
{
    TCellFixture f(2, 2, 100, 60);
    f.sprite.x = 200;
    f.sprite.y = 100;
    f.sprite.Transform();
    // Taken after Transform, so any later difference comes from SetOffset alone, which has to
    // update the transformed vertices without another Transform.
    std::vector<SVertex> before(f.sprite.bufferData, f.sprite.bufferData + 24);
    TCellPoint* centre = f.sprite.GetPoint(1, 1);
    centre->SetOffset(5, -3);
    EXPECT_EQ(centre->GetWorldPosition(), TVec2(205, 97));
    int moved = 0;
    for (int i = 0; i < 24; ++i) {
        const SVertex& b = f.sprite.bufferData[i];
        if (b.x != before[i].x || b.y != before[i].y) {
            ++moved;
            EXPECT_EQ(b.x, 205.0f);
            EXPECT_EQ(b.y, 97.0f);
        }
    }
    EXPECT_EQ(moved, 6);
    // An offset counts from the point's resting place and does not add to the one before, so zero
    // brings it home.
    centre->SetOffset(0, 0);
    EXPECT_EQ(centre->GetPosition(), TVec2(0, 0));
}

// Base alpha 200 × 0.5 is 100, or 0x64, with the colour bytes untouched; 255 × 0.5 = 127.5 is
// truncated to 127. A negative factor is held at 0.
TEST(TCellSprite, SetAlphaScalesEveryPointsBaseAlpha)
{
    TCellFixture f(2, 2, 100, 60);
    f.sprite.GetPoint(1, 1)->SetColors(0xC8FF0000u);   // base alpha 200
    f.sprite.SetAlpha(0.5f);
    EXPECT_EQ(f.sprite.GetPoint(1, 1)->GetColor(), 0x64FF0000u);
    // The last row and column fade too.
    for (int i = 0; i <= 2; ++i) {
        EXPECT_EQ(Alpha(f.sprite.GetPoint(2, i)->GetColor()), 127) << i;
        EXPECT_EQ(Alpha(f.sprite.GetPoint(i, 2)->GetColor()), 127) << i;
    }
    EXPECT_EQ(Alpha(f.sprite.bufferData[23].color), 127);   // top-right vertex of the last cell
    // Fading again starts from the base colours, not from the faded ones.
    f.sprite.SetAlpha(1.0f);
    EXPECT_EQ(f.sprite.GetPoint(1, 1)->GetColor(), 0xC8FF0000u);
    EXPECT_EQ(Alpha(f.sprite.GetPoint(0, 0)->GetColor()), 255);
    f.sprite.SetAlpha(-1.0f);
    EXPECT_EQ(Alpha(f.sprite.GetPoint(2, 2)->GetColor()), 0);
}

TEST(TCellSprite, DimAndAlphaOffsetWorkOnOnePoint)
{
    TCellFixture f(1, 1, 10, 10);
    TCellPoint* p = f.sprite.GetPoint(0, 0);
    p->SetColors(0x50FFFFFFu);   // alpha 80
    p->Dim(0.5f, false);         // max(80, 160) × 0.5
    EXPECT_EQ(Alpha(p->GetColor()), 80);
    // The first Dim happened to land on the base value 80, so it takes this step to 96 for
    // RestoreAlpha to have a visible effect.
    p->Dim(1.0f, true);
    EXPECT_EQ(Alpha(p->GetColor()), 96);
    p->RestoreAlpha();
    EXPECT_EQ(Alpha(p->GetColor()), 80);
    p->SetAlphaOffset(200);      // 80 + 200 wraps to 24
    EXPECT_EQ(Alpha(p->GetColor()), 24);
}

TEST(TCellSprite, DrawsTrianglesOnlyWithALoadedTexture)
{
    // No render context exists yet at this point, so building the grid and drawing without a
    // texture have to manage without one.
    TCellSprite bare;
    bare.BuildGrid(2, 2);
    bare.Draw();   // no texture: nothing, no crash
    TCellFixture f(3, 2, 90, 60);
    f.sprite.Transform();
    size_t before = f.env.device->draws.size();
    f.sprite.Draw();
    ASSERT_EQ(f.env.device->draws.size(), before + 1);
    EXPECT_EQ(f.env.device->draws.back().vertices.size(), 36u);
    EXPECT_EQ(f.env.device->draws.back().mode, kTriangleList);
}
