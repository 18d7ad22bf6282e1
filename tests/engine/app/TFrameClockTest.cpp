#include <gtest/gtest.h>

#include <cstdint>

#include "engine/app/TFrameClock.h"

TEST(TFrameClock, StepIsCappedAtATenthOfASecond)
{
    TFrameClock clock;
    clock.Start(1000);
    EXPECT_FLOAT_EQ(clock.Tick(1016), 0.016f);
    EXPECT_FLOAT_EQ(clock.Tick(1016), 0.0f);
    // A long stall (or the first frame after a long start-up) advances 0.1 s only.
    EXPECT_FLOAT_EQ(clock.Tick(61016), 0.1f);
    EXPECT_EQ(clock.lastFrameMs, 61016);
    clock.EndUpdates();
    EXPECT_EQ(clock.previousFrameMs, 61016);
}

TEST(TFrameClock, ClockGoingBackOrWrappingGivesTheCap)
{
    TFrameClock clock;
    clock.Start(5000);
    EXPECT_FLOAT_EQ(clock.Tick(4990), 0.1f);
    clock.Start(INT32_MAX - 5);
    // Across the 32-bit wrap the unsigned difference is the true 11 ms.
    EXPECT_FLOAT_EQ(clock.Tick(INT32_MIN + 5), 0.011f);
    clock.Start(-10);
    EXPECT_FLOAT_EQ(clock.Tick(20), 0.030f);
}
