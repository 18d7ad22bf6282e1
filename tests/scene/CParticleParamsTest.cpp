#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <limits>

#include "engine/data/XmlNode.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/TRandom.h"
#include "scene/particles/CParticleParams.h"

namespace {

// Parameters read from the XML text of a CREATOR element.
struct TCreator {
    explicit TCreator(const std::string& xml)
    {
        XmlNode doc;
        EXPECT_TRUE(doc.Parse(xml));
        doc.ToBinary(root);
        root.Flush();
        TXmlNode* creator = nullptr;
        if (root.NextChild(&creator))
            params.Load(*creator);
    }
    TXmlNode root{"file"};
    CParticleParams params{nullptr};
};

} // namespace

TEST(SSpread, DrawsWithinHalfTheSpreadAndNoneWithoutOne)
{
    EngineSrand(21);
    SSpread pair(5, 2);
    float lo = 10, hi = 0;
    for (int i = 0; i < 2000; ++i) {
        float v = pair.Draw();
        ASSERT_GE(v, 4);
        ASSERT_LE(v, 6);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, 4.01f);
    EXPECT_GT(hi, 5.99f);
    // Without a spread no number is drawn: the generator's sequence is untouched.
    EngineSrand(21);
    int first = EngineRand();
    EngineSrand(21);
    EXPECT_EQ(SSpread(5, 0).Draw(), 5);
    EXPECT_EQ(EngineRand(), first);
}

TEST(CParticleCurve, InterpolatesExtendsTheFirstSegmentAndEndsAtZero)
{
    CParticleCurve curve;
    curve.AddKey(0, 0);
    curve.AddKey(0.5f, 255);
    struct Case {
        float x, value;
    } cases[] = {{0.25f, 127.5f}, {0, 0}, {0.5f, 255}, {-0.25f, -127.5f}, {0.51f, 0}, {2, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(curve.Evaluate(c.x), c.value) << c.x;

    CParticleCurve none, one;
    one.AddKey(0.3f, 42);
    EXPECT_EQ(none.Evaluate(0.7f), 1);
    EXPECT_EQ(one.Evaluate(5), 42);

    // Keys given at one time make a step instead of a division by zero.
    CParticleCurve step;
    step.AddKey(0.5f, 10);
    step.AddKey(0.5f, 90);
    step.AddKey(1, 90);
    EXPECT_EQ(step.Evaluate(0.2f), 10);
    EXPECT_EQ(step.Evaluate(0.75f), 90);

    CFloatHandle tint("r");
    tint.Set(200);
    curve.Bind(&tint);
    EXPECT_EQ(curve.Evaluate(0.25f), 200);
}

TEST(CParticleParams, DefaultsWithoutChildren)
{
    TCreator c("<CREATOR/>");
    EXPECT_EQ(c.params.life.value, 0);
    EXPECT_EQ(c.params.angle.value, 1.0f);
    EXPECT_EQ(c.params.size.value, 1.0f);
    EXPECT_EQ(c.params.wobbleAmplitude.value, 1.0f);
    EXPECT_EQ(c.params.gravityDirection, TVec2(0, 1));
    // No keys: every curve (colour included) answers 1.
    for (const CParticleCurve* curve : {&c.params.sizeCurve, &c.params.alpha, &c.params.red, &c.params.wobble})
        EXPECT_EQ(curve->Evaluate(0.4f), 1);
}

TEST(CParticleParams, CreatorElementSetsEveryPair)
{
    TCreator c(R"(<CREATOR r="12.9" g="-3.5" b="x">
        <LIFETIME val="2" dif="0.5"/>
        <VEL x="10" xd="1" y="-4"/>
        <GRAV val="100"/>
        <ANGLE val="0.5" val_dif="0.1" spin="3" spin_dif="1"/>
        <FRIC val="0.2" dif="0.1"/>
        <ACC val="7" dif="2"/>
        <SCALE dif="0.4"><VAL t="0" val="1"/><VAL t="1" val="3"/></SCALE>
        <TANGENT phase="1" phase_d="2" cir_c="3" cir_c_d="4" ampl="5" ampl_d="6"><VAL t="0.5" val="2"/></TANGENT>
        <COLOR><VAL t="0" a="255" r="10" g="20" b="30"/><VAL t="1" a="0" r="110" g="120" b="130"/></COLOR>
    </CREATOR>)");
    const CParticleParams& p = c.params;
    EXPECT_EQ(p.r.Get(), 12);
    EXPECT_EQ(p.g.Get(), -3);
    EXPECT_EQ(p.b.Get(), 0);
    EXPECT_EQ(p.life.value, 2);
    EXPECT_EQ(p.life.spread, 0.5f);
    EXPECT_EQ(p.velocityX.value, 10);
    EXPECT_EQ(p.velocityX.spread, 1);
    EXPECT_EQ(p.velocityY.value, -4);
    EXPECT_EQ(p.speed.value, 0);
    EXPECT_EQ(p.gravity, 100);
    EXPECT_EQ(p.angle.value, 0.5f);
    EXPECT_EQ(p.spin.spread, 1);
    EXPECT_EQ(p.friction.value, 0.2f);
    EXPECT_EQ(p.acceleration.spread, 2);
    // An empty SCALE val keeps the size at 1.
    EXPECT_EQ(p.size.value, 1);
    EXPECT_EQ(p.size.spread, 0.4f);
    EXPECT_FLOAT_EQ(p.sizeCurve.Evaluate(0.5f), 2);
    EXPECT_EQ(p.wobblePhase.spread, 2);
    EXPECT_EQ(p.wobbleCycles.value, 3);
    EXPECT_EQ(p.wobbleAmplitude.spread, 6);
    EXPECT_EQ(p.wobble.Evaluate(0.1f), 2);
    EXPECT_FLOAT_EQ(p.alpha.Evaluate(0.5f), 127.5f);
    EXPECT_FLOAT_EQ(p.green.Evaluate(0.5f), 70);

    TCreator speed(R"(<CREATOR><VEL val="50" dif="4"/></CREATOR>)");
    EXPECT_EQ(speed.params.speed.value, 50);
    EXPECT_EQ(speed.params.speed.spread, 4);
    EXPECT_EQ(speed.params.velocityX.value, 0);
}

TEST(CParticleParams, CustomColourBindsTheColourCurvesToTheHandles)
{
    TCreator c(R"(<CREATOR r="40"><COLOR custom_color="1"><VAL t="0" a="9" r="1" g="2" b="3"/></COLOR></CREATOR>)");
    EXPECT_EQ(c.params.red.Evaluate(0.5f), 40);
    c.params.g.Set(255);
    EXPECT_EQ(c.params.green.Evaluate(0.5f), 255);
    EXPECT_EQ(c.params.blue.Evaluate(0.5f), 0);
    // Alpha is never bound.
    EXPECT_EQ(c.params.alpha.Evaluate(0.5f), 9);
}

// The colour of a particle is each curve's value times the factor, truncated
// to a byte, however the four curves stand: keys at the same times (searched
// once), at other times, bound to the colour handles, keys added or ends set
// after the colour was first read, steps, and fractions before, on and past
// the keys.
TEST(CParticleParams, ColourIsEveryCurveTruncatedToItsByte)
{
    TCreator c(R"(<CREATOR r="200" g="100" b="50"><COLOR>
                    <VAL t="0" a="0" r="255" g="220" b="120"/><VAL t="0.2" a="255" r="255" g="200" b="90"/>
                    <VAL t="0.2" a="128" r="10" g="20" b="30"/><VAL t="1" a="0" r="200" g="90" b="40"/>
                  </COLOR></CREATOR>)");
    CParticleParams& p = c.params;
    const auto expected = [&p](float f, float factor) {
        const auto byte = [&](const CParticleCurve& curve) {
            return static_cast<uint32_t>(TruncToInt(curve.Evaluate(f) * factor)) & 0xFFu;
        };
        return byte(p.alpha) << 24 | byte(p.red) << 16 | byte(p.green) << 8 | byte(p.blue);
    };
    const float fractions[] = {-0.5f, 0, 0.1f, 0.2f, 0.25f, 0.999f, 1, 1.5f};
    const float factors[] = {1, 0.5f, 0};
    const std::function<void()> changes[] = {
        [] {},                                   // the four curves share their times
        [&] { p.blue.AddKey(1.2f, 5); },         // one curve longer than the others
        [&] { p.alpha.SetEnds(77); },            // the values change, the times stay
        [&] { p.red.Bind(&p.r); p.green.Bind(&p.g); p.blue.Bind(&p.b); },  // custom colour
    };
    for (size_t step = 0; step < std::size(changes); ++step) {
        changes[step]();
        for (float f : fractions)
            for (float factor : factors)
                EXPECT_EQ(p.ColourAt(f, factor), expected(f, factor)) << "change " << step << " at " << f;
    }
}

// Colour keys at shared times are worked out for the four channels at once;
// each byte must still be what truncating that channel's own curve gives, far
// outside 0..255 too: wrapped, saturated at the integer limits, NaN as 0.
TEST(CParticleParams, SharedColourKeysTruncateEveryChannelAsItsOwnCurve)
{
    TCreator c(R"(<CREATOR><COLOR>
                    <VAL t="0" a="300" r="-1" g="3e9" b="-3e9"/><VAL t="0.5" a="-700.5" r="1e38" g="255.99" b="65791"/>
                    <VAL t="1" a="2147483648" r="-2147483648" g="1e-30" b="-0.99"/>
                  </COLOR></CREATOR>)");
    const CParticleParams& p = c.params;
    const auto byte = [](const CParticleCurve& curve, float f, float factor) {
        return static_cast<uint32_t>(TruncToInt(curve.Evaluate(f) * factor)) & 0xFFu;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float fractions[] = {-1, 0, 0.3f, 0.5f, 0.75f, 1, nan};
    const float factors[] = {1, 0.25f, -1, 1e30f, nan};
    for (float f : fractions)
        for (float factor : factors) {
            const uint32_t expected = byte(p.alpha, f, factor) << 24 | byte(p.red, f, factor) << 16 |
                                      byte(p.green, f, factor) << 8 | byte(p.blue, f, factor);
            EXPECT_EQ(p.ColourAt(f, factor), expected) << "at " << f << " times " << factor;
        }
}
