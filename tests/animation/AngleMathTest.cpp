/*
 * Pins the angle helpers at the axes, at the wrap-around and at negative input.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "animation/AngleMath.h"

TEST(AngleMath, VectorAngleLiesInZeroExclusiveToTwoPi)
{
    EXPECT_EQ(GetVectorAngle(TVec2(0, 1)), static_cast<float>(3.14159265 - static_cast<float>(std::acos(0.0))));
    EXPECT_FLOAT_EQ(GetVectorAngle(TVec2(0, 1)), kPi / 2);
    EXPECT_FLOAT_EQ(GetVectorAngle(TVec2(-1, 0)), kPi);
    EXPECT_FLOAT_EQ(GetVectorAngle(TVec2(0, -1)), 3 * kPi / 2);
    // The positive x axis gives a full turn, not 0.
    EXPECT_EQ(GetVectorAngle(TVec2(1, 0)), static_cast<float>(6.2831853));
    EXPECT_FLOAT_EQ(GetVectorAngle(TVec2(5, 5)), kPi / 4);
}

TEST(AngleMath, RadiansToDegreesTruncatesTowardZero)
{
    // -0.01 is about -0.57 degrees and truncates to 0; 7 pi is 1260 degrees, leaving 180 after
    // three turns.
    struct Case {
        float radians;
        int degrees;
    } cases[] = {{2 * kPi, 0}, {0.5f * kPi, 90}, {-0.5f * kPi, 271}, {-0.01f, 0}, {0, 0}, {7 * kPi, 180}};
    for (const Case& c : cases)
        EXPECT_EQ(RadiansToDegrees(c.radians), c.degrees) << c.radians;
}
