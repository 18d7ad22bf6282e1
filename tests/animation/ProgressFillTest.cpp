/*
 * Checks how a progress bar shows part of a picture: ProgressSpriteFill gives the piece to draw
 * and its centre, and ProgressClipRect gives the screen rectangle that uncovers part of a text.
 * Both start from the full rectangle, a degree, the centre of the whole bar and a direction flag.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "animation/ProgressFill.h"

TEST(ProgressFill, HorizontalBarShowsItsLeftFractionInPlace)
{
    const TRect full(0, 0, 200, 40);
    struct SCase {
        float degree;
        float x;
        int right;
    } cases[] = {{0.0f, 540, 0}, {0.25f, 565, 50}, {1.0f, 640, 200}};
    // The left end must stay at 640 - 100 = 540. At 0.25 the piece is 50 wide, so its centre moves
    // to 540 + 25 = 565.
    for (const SCase& c : cases) {
        SProgressSprite fill = ProgressSpriteFill(full, c.degree, TVec2(640, 384), false);
        EXPECT_FLOAT_EQ(fill.position.x, c.x) << c.degree;
        EXPECT_FLOAT_EQ(fill.position.y, 384) << c.degree;
        EXPECT_EQ(fill.source, TRect(0, 0, c.right, 40)) << c.degree;
    }
}

TEST(ProgressFill, VerticalBarShowsItsBottomFractionInPlace)
{
    // A picture at (10, 20) of its sheet, 30 × 100.
    const TRect full(10, 20, 40, 120);
    // The bottom must stay at 300 + 50 = 350. At 0.25 the source loses its top 75 rows and starts
    // at 20 + 75 = 95; the remaining 25 rows are centred at 350 - 12.5 = 337.5.
    struct SCase {
        float degree;
        float y;
        int top;
    } cases[] = {{0.0f, 350, 120}, {0.25f, 337.5f, 95}, {1.0f, 300, 20}};
    for (const SCase& c : cases) {
        SProgressSprite fill = ProgressSpriteFill(full, c.degree, TVec2(100, 300), true);
        EXPECT_FLOAT_EQ(fill.position.x, 100) << c.degree;
        EXPECT_FLOAT_EQ(fill.position.y, c.y) << c.degree;
        EXPECT_EQ(fill.source, TRect(10, c.top, 40, 120)) << c.degree;
    }
}

TEST(ProgressFill, ClipRectUncoversTheFractionOfTheText)
{
    // The odd height shows the rounding: a horizontal bar has its top at 384 - 20 = 364, while a
    // vertical one grows up from 384 + 20 = 404.
    const TRect full(0, 0, 200, 41);
    struct SCase {
        bool vertical;
        float degree;
        TRect clip;
    } cases[] = {
        {false, 0.0f, TRect(540, 364, 540, 405)},
        {false, 0.25f, TRect(540, 364, 590, 405)},
        {false, 1.0f, TRect(540, 364, 740, 405)},
        {true, 0.0f, TRect(540, 404, 740, 404)},
        {true, 0.5f, TRect(540, 383, 740, 404)},  // 404 - 20.5, truncated
        {true, 1.0f, TRect(540, 363, 740, 404)},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(ProgressClipRect(full, c.degree, TVec2(640.7f, 384.2f), c.vertical), c.clip)
            << c.vertical << " " << c.degree;
    }
}

TEST(ProgressFill, DegreeOutsideZeroToOneIsHeldAtTheEnds)
{
    const TRect full(0, 0, 200, 40);
    struct SCase {
        float degree;
        int right;
    } cases[] = {{2.0f, 200}, {1e30f, 200}, {-1.0f, 0}, {std::nanf(""), 0}};
    // NaN has to end up as an empty bar too, although no ordered comparison with it is true.
    for (const SCase& c : cases) {
        EXPECT_EQ(ProgressSpriteFill(full, c.degree, TVec2(640, 384), false).source, TRect(0, 0, c.right, 40)) << c.degree;
        EXPECT_EQ(ProgressClipRect(full, c.degree, TVec2(640, 384), false).right, 540 + c.right) << c.degree;
    }
}
