/*
 * Checks a curve through timed keys: where AddKey places a key, which segment a time falls in, and
 * the values that linear and Hermite evaluation give between, before and after the keys.
 */
#include <gtest/gtest.h>

#include "animation/TSplineFunc.h"

TEST(TSplineFunc, KeysSortByTimeAndEqualTimesGoBehind)
{
    TSplineFunc<float> s;
    // The result is the index of the inserted key, or -1 when the key went to the end.
    EXPECT_EQ(s.AddKey(2, 20), -1);
    EXPECT_EQ(s.AddKey(0, 0), 0);
    EXPECT_EQ(s.AddKey(2, 21), -1);
    EXPECT_EQ(s.AddKey(1, 10), 1);
    EXPECT_EQ(s.AddKey(1, 11), 2);
    ASSERT_EQ(s.keys.size(), 5u);
    float expect[] = {0, 10, 11, 20, 21};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.keys[i].value, expect[i]);
    EXPECT_EQ(s.GetEndTime(), 2);
}

TEST(TSplineFunc, EmptyAndSingleKey)
{
    TSplineFunc<float> s;
    EXPECT_EQ(s.EvaluateSmooth(1), 0);
    EXPECT_EQ(s.EvaluateLinear(1), 0);
    EXPECT_EQ(s.GetEndTime(), 0);
    s.AddKey(1, 5);
    for (float t : {-3.0f, 0.0f, 1.0f, 9.0f}) {
        EXPECT_EQ(s.EvaluateSmooth(t), 5);
        EXPECT_EQ(s.EvaluateLinear(t), 5);
    }
}

TEST(TSplineFunc, LinearAndSmoothBetweenAndBeyondKeys)
{
    TSplineFunc<float> s;
    s.AddKey(0, 0);
    s.AddKey(1, 10);
    EXPECT_FLOAT_EQ(s.EvaluateLinear(0.25f), 2.5f);
    // Flat end tangents: the Hermite curve is 3s² - 2s³ times the rise.
    EXPECT_FLOAT_EQ(s.EvaluateSmooth(0.25f), 10 * (3 * 0.0625f - 2 * 0.015625f));
    // Before the first key the first segment is extrapolated.
    EXPECT_FLOAT_EQ(s.EvaluateLinear(-1), -10);
    // Past the last key the curve is not extrapolated; without wrap it keeps the last value.
    EXPECT_EQ(s.EvaluateLinear(3), 10);
    EXPECT_EQ(s.EvaluateSmooth(3), 10);
}

TEST(TSplineFunc, EqualNeighbourKeysHoldWithoutOvershoot)
{
    TSplineFunc<float> s;
    s.AddKey(0, 0);
    s.AddKey(1, 5);
    s.AddKey(2, 5);
    s.AddKey(3, 0);
    // The tangent is not zero, so the flat stretch below comes from the equal values and not from
    // flat tangents.
    EXPECT_NE(s.GetTangent(1), 0);
    for (float t : {1.0f, 1.3f, 1.7f, 2.0f})
        EXPECT_EQ(s.EvaluateSmooth(t), 5) << t;
}

TEST(TSplineFunc, TangentWeightPicksIncomingOrOutgoingDifference)
{
    TSplineFunc<float> s;
    s.AddKey(0, 0);
    s.AddKey(1, 1, 0.0f);
    s.AddKey(2, 5);
    // The weight k blends the rise from the previous key, 1 - 0 = 1, with the rise to the next, 5
    // - 1 = 4; halfway gives 2.5.
    EXPECT_EQ(s.GetTangent(1), 1);
    s.keys[1].k = 1;
    EXPECT_EQ(s.GetTangent(1), 4);
    s.keys[1].k = 0.5f;
    EXPECT_EQ(s.GetTangent(1), 2.5f);
    EXPECT_EQ(s.GetTangent(0), 0);
    EXPECT_EQ(s.GetTangent(2), 0);
}

TEST(TSplineFunc, WrapRunsFromLastKeyBackToFirst)
{
    TSplineFunc<TVec2> s;
    s.AddKey(0, TVec2(0, 0));
    s.AddKey(1, TVec2(4, 8));
    // Without wrap, a time past the last key belongs to no segment.
    EXPECT_EQ(s.FindSegment(2), -1);
    s.wrap = true;
    EXPECT_EQ(s.FindSegment(2), 0);
    // Segment from the last key (t 1) to the first (t 0): s = (1.5 - 1) / (0 - 1).
    float f = (1.5f - 1) / (0 - 1.0f);
    // Here f is 0.5 / -1 = -0.5, negative because the closing segment runs back in time.
    TVec2 v = s.EvaluateSmooth(1.5f);
    EXPECT_FLOAT_EQ(v.x, spline_math::Hermite(4.0f, 0.0f, 0.0f, 0.0f, f));
    // Linear evaluation keeps the last value here even with wrap on.
    EXPECT_EQ(s.EvaluateLinear(1.5f), TVec2(4, 8));
}
