/*
 * Steps a glow overlay through Update and checks its level, fade flags and visibility. SetLit
 * starts a rise or a fall, SetPulse swings the level between its bounds until switched off, and
 * Render draws with the level as alpha. Several tests write public fields first, to begin from a
 * chosen state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"

#include "animation/CHighlight.h"

TEST(CHighlight, NewOverlayNeitherShowsNorMoves)
{
    CHighlight h(1, 0.5f, 0.5f);
    h.Update(0.1f);
    EXPECT_FALSE(h.visible);
    EXPECT_EQ(h.glowLevel, 0);
}

TEST(CHighlight, RiseStopsExactlyAtMaxLevel)
{
    CHighlight h(0.8f, 0.5f, 0.5f);
    h.SetLit(true);
    h.Update(0.1f);
    EXPECT_FLOAT_EQ(h.glowLevel, 0.1f);
    // At 0.1 a step the rise would reach about 5.1 without a stop; the exact comparison below
    // holds because the level is set to the maximum itself.
    for (int i = 0; i < 50; ++i)
        h.Update(0.1f);
    EXPECT_EQ(h.glowLevel, 0.8f);
    EXPECT_FALSE(h.fadingIn);
    EXPECT_TRUE(h.visible);
}

TEST(CHighlight, FallHidesAtMinLevel)
{
    CHighlight h(1, 0.5f, 0.5f);
    h.visible = true;
    h.glowLevel = 0.5f;
    h.SetLit(false);
    h.Update(0.1f);
    // The fall takes about 0.133 a step, so 0.5 is used up in the fourth step.
    EXPECT_FLOAT_EQ(h.glowLevel, 0.5f - 0.1f / 0.75f);
    EXPECT_TRUE(h.visible);
    for (int i = 0; i < 20; ++i)
        h.Update(0.1f);
    EXPECT_EQ(h.glowLevel, 0);
    EXPECT_FALSE(h.visible);
}

TEST(CHighlight, PulseTurnsAtBoundsAndNeverHides)
{
    CHighlight h(1, 0.5f, 0.5f);
    h.speed = 0.4f;
    h.SetPulse(true);
    h.Update(0.1f);
    EXPECT_FLOAT_EQ(h.glowLevel, 0.4f * 0.1f);
    bool sawFall = false;
    for (int i = 0; i < 400; ++i) {
        float before = h.glowLevel;
        // Read before the update, because a turn at the bottom changes the flag within it.
        bool wasFalling = h.fadingOut;
        h.Update(0.1f);
        EXPECT_TRUE(h.visible);
        EXPECT_GE(h.glowLevel, 0);
        EXPECT_LE(h.glowLevel, 1);
        if (h.glowLevel == 1) {
            EXPECT_TRUE(h.fadingOut);
        }
        if (wasFalling && h.glowLevel > before) {
            // The bottom was reached: the rise started in the same update.
            EXPECT_TRUE(h.fadingIn);
            sawFall = true;
        }
    }
    EXPECT_TRUE(sawFall);
    h.SetPulse(false);
    for (int i = 0; i < 400; ++i)
        h.Update(0.1f);
    EXPECT_FALSE(h.visible);
}

// An owner may set any level: NaN or a huge one draws within the alpha byte
// (no undefined conversion) and the geometry gets its own alpha back.
TEST(CHighlight, NanOrHugeLevelRendersWithinTheByte)
{
    TRender::Create();
    TTexture texture(4, 4, 0);
    TVertexBuffer buffer;
    buffer.Create(4);
    // NaN fails every ordered comparison, so a plain less-or-greater clamp would let it through;
    // 1e30 is far beyond what an integer can hold.
    for (float level : {std::nanf(""), 1e30f}) {
        // White is restored for each level, so the second pass doesn't depend on the first.
        for (int i = 0; i < 4; ++i)
            buffer.data[i].color = 0xFFFFFFFFu;
        CHighlight h(1, 0.5f, 0.5f);
        h.AddGeometry(&texture, &buffer, 1, 4);
        h.visible = true;
        h.glowLevel = level;
        h.Render();
        EXPECT_EQ(buffer.data[3].color, 0xFFFFFFFFu) << level;
    }
    TRender::Destroy();
}
