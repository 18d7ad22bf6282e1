#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/util/TMath.h"
#include "engine/util/TRandom.h"

TEST(TRandom, SeedOneGivesTheReferenceSequence)
{
    EngineSrand(1);
    EXPECT_EQ(EngineRand(), 41);
    EXPECT_EQ(EngineRand(), 18467);
    EXPECT_EQ(EngineRand(), 6334);
    EXPECT_EQ(EngineRand(), 26500);
    EngineSrand(1);
    EXPECT_EQ(EngineRand(), 41);
    for (int i = 0; i < 1000; ++i) {
        int r = EngineRand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, kRandMax);
    }
}

TEST(TRandom, RandomFloatEdgesAndGrid)
{
    EXPECT_EQ(RandomFloat(5, 5), 5.0f);
    EngineSrand(1);
    EXPECT_EQ(RandomFloat(7, 2), 2.0f);
    // No draw was made for the reversed range: the next draw is still the first.
    EXPECT_FLOAT_EQ(RandomFloat(0, 10000), 41.0f);
    EngineSrand(1);
    EXPECT_EQ(RandomInt(100), 0);  // 41 steps of 0.01
    EXPECT_EQ(RandomInt(100), 84); // 8467 steps of 0.01
}

TEST(TVec2, NormalizeLeavesShortVectorsAndRotateTurnsCounterClockwiseInMath)
{
    TVec2 shortVec(0.6f, 0.0f);
    EXPECT_EQ(shortVec.Normalize(), TVec2(0.6f, 0.0f));
    TVec2 v(3, 4);
    TVec2 r = v.Normalize();
    EXPECT_FLOAT_EQ(r.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    // Endless and undefined lengths are handled without overflowing: an
    // endless vector shrinks, an undefined one stays as it is.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    TVec2 endless(inf, 0);
    EXPECT_TRUE(std::isnan(endless.Normalize().x));
    TVec2 undefined(nan, 1);
    EXPECT_EQ(undefined.Normalize().y, 1);

    TVec2 x(1, 0);
    x.Rotate(kPi / 2);
    EXPECT_NEAR(x.x, 0.0f, 1e-6);
    EXPECT_NEAR(x.y, 1.0f, 1e-6);
}

TEST(TMatrix4, TransformsAsRowVectors)
{
    TMatrix4 m;
    m.TranslateScaleRotate(2.0f, 0.0f, 10.0f, 20.0f);
    TVec4 p = m.Transform(TVec4(1, 1, 0, 1));
    // Translate first, then scale: the translation is scaled as well.
    EXPECT_FLOAT_EQ(p.x, 22.0f);
    EXPECT_FLOAT_EQ(p.y, 42.0f);

    TMatrix4 t;
    t.Translate(5, 7);
    TRect rect(1, 2, 3, 4);
    t.TransformRect(rect);
    EXPECT_EQ(rect, TRect(1, 2, 3, 4));

    TMatrix4 s;
    s.SetTransform(kPi / 2, 3.0f, 4.0f, 2.0f, 2.0f);
    TVec4 q = s.Transform(TVec4(1, 0, 0, 1));
    EXPECT_NEAR(q.x, 3.0f, 1e-5);
    EXPECT_NEAR(q.y, 6.0f, 1e-5);
}

TEST(PointInQuad, HalfOpenEdges)
{
    // Square (0,0)-(10,10) from its top-left corner, clockwise.
    const float xs[4] = {0, 10, 10, 0};
    const float ys[4] = {0, 0, 10, 10};
    EXPECT_TRUE(PointInQuad(ys, xs, 5, 5));
    EXPECT_TRUE(PointInQuad(ys, xs, 5, 0));   // top edge: inside
    EXPECT_FALSE(PointInQuad(ys, xs, 5, 10)); // bottom edge: outside
    EXPECT_FALSE(PointInQuad(ys, xs, 11, 5));
}
