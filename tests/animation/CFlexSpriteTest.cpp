/*
 * Checks the factory for cell grid models, the strip that bends a picture along a row of segments,
 * and the plane geometry helpers. BuildStrip needs the grid made by Rebuild, which in turn follows
 * the texture and the cell counts. It turns segment centres and angles into shared edges and moves
 * the grid points onto them, and HitTest answers for the resulting shape. The helpers are tried on
 * small figures that can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <memory>

#include "animation/CAnimator.h"
#include "animation/CFlexSprite.h"
#include "animation/CSpriteFader.h"
#include "animation/ModelFactory.h"
#include "engine/render/TCellSprite.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"

TEST(MakeCellGridModel, EachTypeAnswersAlongItsClassChain)
{
    CAnimator animator;
    const struct {
        const char* type;
        TClassId own;  // null: answers as its base
        bool cells;
    } cases[] = {
        {"sprite_fader", CSpriteFader::ClassId(), true},
        {"flex_sprite", CFlexSprite::ClassId(), true},
        {"cell_tree", nullptr, true},
        {"leaf", nullptr, false},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CHandle> model(MakeCellGridModel(c.type, "m", animator));
        ASSERT_NE(model, nullptr) << c.type;
        EXPECT_EQ(model->GetName(), "m");
        if (c.own) {
            EXPECT_TRUE(model->IsKindOf(c.own)) << c.type;
        }
        EXPECT_EQ(model->IsKindOf(CCellSpriteModel::ClassId()), c.cells) << c.type;
        for (TClassId base : {CSpriteAnimModel::ClassId(), CSpriteTransformModel::ClassId(), CAnimModel::ClassId(),
                              CHandle::ClassId()})
            EXPECT_TRUE(model->IsKindOf(base)) << c.type;
        // Each type is tried against one kind off its chain: the fader against CFlexSprite, the
        // others against CSpriteFader.
        EXPECT_FALSE(model->IsKindOf(c.own == CSpriteFader::ClassId() ? CFlexSprite::ClassId()
                                                                       : CSpriteFader::ClassId()))
            << c.type;
    }
    EXPECT_EQ(MakeCellGridModel("sprite", "m", animator), nullptr);
}

TEST(CFlexSprite, StripSetsTwoRowsAndAveragesTheTouchingSides)
{
    // 60 × 20 picture in three columns: each segment is a 20 × 20 square.
    TTexture picture(60, 20, kTextureManaged);
    // Declared after the picture it points to, so the strip is destroyed first.
    CFlexSprite strip(nullptr, "strip");
    strip.SetTexture(TSafePointer<TTexture*>(&picture));
    strip.cellsX = 3;
    strip.cellsY = 1;
    strip.Rebuild();
    // Straight, then lifted by 4, then turned a quarter (its sides swap places).
    std::list<StripSegment> segments{{10, 0, 0}, {30, -4, 0}, {50, 0, kPi / 2}};
    ASSERT_TRUE(strip.BuildStrip(segments));
    // Neighbours share an edge, so three segments give four. The outer edges are the free sides of
    // the first and last square, and an inner edge is the mean of the two sides that meet: (40,
    // -14) with (40, 10) gives (40, -2), and (40, 6) with (60, 10) gives (50, 8).
    ASSERT_EQ(strip.edges.size(), 4u);
    // Edge k: top (x, y), bottom (x, y).
    const float expected[4][4] = {
        {0, -10, 0, 10},
        {20, -12, 20, 8},        // (20, −10)..(20, 10) with (20, −14)..(20, 6)
        {40, -2, 50, 8},         // (40, −14)..(40, 6) with the turned square's left side (40, 10)..(60, 10)
        {40, -10, 60, -10},
    };
    for (int k = 0; k < 4; ++k) {
        const float got[4] = {strip.edges[k].topX, strip.edges[k].topY, strip.edges[k].bottomX,
                              strip.edges[k].bottomY};
        for (int n = 0; n < 4; ++n)
            EXPECT_NEAR(got[n], expected[k][n], 1e-4) << "edge " << k << " value " << n;
        // Row 0 holds the top points and row 1 the bottom ones, with one column per edge.
        TCellPoint* top = strip.GetCellSprite()->GetPoint(0, k);
        TCellPoint* bottom = strip.GetCellSprite()->GetPoint(1, k);
        EXPECT_NEAR(top->x, expected[k][0], 1e-4);
        EXPECT_NEAR(top->restY, expected[k][1], 1e-4);
        EXPECT_NEAR(bottom->y, expected[k][3], 1e-4);
        // Follows the grid point into the sprite's vertex buffer, so the vertices are checked as
        // well as the point.
        EXPECT_NEAR(strip.GetSprite()->bufferData[bottom->vertexIndex[0]].x, expected[k][2], 1e-4);
    }
    // A point under the first square is on the strip, one beyond its end is not
    // (an unloaded picture answers opaque: only the shape counts here).
    EXPECT_TRUE(strip.HitTest(TPoint(5, 5)));
    EXPECT_TRUE(strip.HitTest(TPoint(25, 0)));
    // The top side runs from (20, -12) to (40, -2), so at x = 25 it lies at -9.5. The point is
    // within the box around the strip but outside its outline.
    EXPECT_FALSE(strip.HitTest(TPoint(25, -11))) << "above the rising top side";
    EXPECT_FALSE(strip.HitTest(TPoint(65, 0)));
    EXPECT_FALSE(strip.HitTest(TPoint(10, 15)));
}

TEST(CFlexSprite, StripThatDoesNotFitTheGridChangesNothing)
{
    TTexture picture(40, 20, kTextureManaged);
    CFlexSprite strip(nullptr, "strip");
    EXPECT_FALSE(strip.BuildStrip({{0, 0, 0}})) << "no grid yet";
    strip.SetTexture(TSafePointer<TTexture*>(&picture));
    strip.cellsX = 2;
    strip.Rebuild();
    EXPECT_FALSE(strip.BuildStrip({}));
    // Three segments do not fit two columns. The refused calls leave no edges behind, so there is
    // nothing to hit.
    EXPECT_FALSE(strip.BuildStrip({{0, 0, 0}, {20, 0, 0}, {40, 0, 0}}));
    EXPECT_TRUE(strip.edges.empty());
    EXPECT_FALSE(strip.HitTest(TPoint(0, 0)));
    EXPECT_TRUE(strip.BuildStrip({{0, 0, 0}, {20, 0, 0}}));
    strip.cellsX = 1;
    strip.Rebuild();
    // The point is the centre of the first segment and would be a hit if the strip had outlived
    // Rebuild.
    EXPECT_FALSE(strip.HitTest(TPoint(0, 0))) << "the smaller grid lost the strip";
}

TEST(StripGeometry, PointInTriangleCountsTheBorderAndIsExact)
{
    // A right triangle whose long side is x + y = 10: (5, 5) lies on it and counts as inside,
    // while (6, 5) is just beyond.
    const TPoint a(0, 0), b(10, 0), c(0, 10);
    const struct {
        TPoint p;
        bool inside;
    } cases[] = {
        {{3, 3}, true}, {{1, 8}, true}, {{5, 5}, true}, {{0, 0}, true}, {{10, 0}, true}, {{0, 7}, true},
        {{6, 5}, false}, {{-1, 3}, false}, {{11, 0}, false}, {{3, -1}, false}, {{50, 50}, false},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(PointInTriangle(t.p, a, b, c), t.inside) << t.p.x << "," << t.p.y;
        EXPECT_EQ(PointInTriangle(t.p, a, c, b), t.inside) << "either winding " << t.p.x << "," << t.p.y;
    }
    // The corners lie on one line, so even a point equal to a corner is refused: the border counts
    // only where there is an area.
    EXPECT_FALSE(PointInTriangle(TPoint(1, 1), TPoint(0, 0), TPoint(1, 1), TPoint(2, 2))) << "no area";
}

TEST(StripGeometry, LineIntersectionTruncatesAndRefusesParallels)
{
    float out[2] = {-1, -1};
    ASSERT_TRUE(LineIntersection({0, 0}, {10, 10}, {0, 10}, {10, 0}, out));
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[1], 5);
    // From y = x / 3 and y = 1 + 2x / 3 follows x = -3. The crossing lies outside both pairs of
    // points, so the lines are taken as endless.
    ASSERT_TRUE(LineIntersection({0, 0}, {3, 1}, {0, 1}, {3, 3}, out));
    EXPECT_EQ(out[0], -3) << "(-3, -1) lies on both lines";
    EXPECT_EQ(out[1], -1);
    // At x = 7 the second line is at 2 + 7 * 0.2 = 3.4, and the result is cut to 3.
    ASSERT_TRUE(LineIntersection({7, -5}, {7, 5}, {0, 2}, {10, 4}, out)) << "a vertical line";
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 3);
    // Reset to show that a refused call leaves the output alone. Refused are equal slopes, two
    // vertical lines, and a line given by two equal points.
    out[0] = out[1] = -1;
    EXPECT_FALSE(LineIntersection({0, 0}, {1, 1}, {0, 1}, {2, 3}, out));
    EXPECT_FALSE(LineIntersection({4, 0}, {4, 9}, {6, 0}, {6, 2}, out));
    EXPECT_FALSE(LineIntersection({1, 1}, {1, 1}, {0, 0}, {5, 5}, out));
    EXPECT_EQ(out[0], -1);
}

TEST(StripGeometry, RotatedRectListsPlainThenTurnedCorners)
{
    // Entries 0 to 3 hold the x and 4 to 7 the y values of the plain corners, and 8 to 15 repeat
    // that for the turned ones. The top-left corner lies (-4, -2) from the centre (10, 20); a
    // quarter turn makes that (2, -4), hence (12, 16).
    float r[16];
    RotatedRect(r, 10, 20, 8, 4, kPi / 2);
    // top-left, bottom-left, top-right, bottom-right
    const float plain[8] = {6, 6, 14, 14, 18, 22, 18, 22};
    const float turned[8] = {12, 8, 12, 8, 16, 16, 24, 24};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(r[i], plain[i]) << i;
        // Compared with a tolerance because the cosine of the rounded kPi / 2 is not exactly 0.
        EXPECT_NEAR(r[8 + i], turned[i], 1e-5) << i;
    }
}
