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

TEST(TMatrix4, TranslateRotateAndScaleEqualMultiplyingByTheirMatrices)
{
    // A matrix with every element set, so that a forgotten term shows.
    TMatrix4 start;
    for (int i = 0; i < 16; ++i)
        start.m[i] = 0.5f + static_cast<float>(i * 7 % 11) - 0.25f * static_cast<float>(i);
    struct Case {
        const char* name;
        void (*apply)(TMatrix4&);
        TMatrix4 (*factor)();
    } cases[] = {
        {"translate", [](TMatrix4& m) { m.Translate(3.5f, -12); },
         [] { TMatrix4 t; t(3, 0) = 3.5f; t(3, 1) = -12; return t; }},
        {"rotate", [](TMatrix4& m) { m.Rotate(0.7f); },
         [] { TMatrix4 r; r(0, 0) = r(1, 1) = std::cos(0.7f); r(0, 1) = std::sin(0.7f); r(1, 0) = -std::sin(0.7f); return r; }},
        {"scale", [](TMatrix4& m) { m.Scale(2.5f, -0.5f); },
         [] { TMatrix4 s; s(0, 0) = 2.5f; s(1, 1) = -0.5f; return s; }},
    };
    for (const Case& c : cases) {
        TMatrix4 fast = start, full;
        c.apply(fast);
        TMatrix4::Multiply(full, start, c.factor());
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(fast.m[i], full.m[i]) << c.name << " element " << i;
    }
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
