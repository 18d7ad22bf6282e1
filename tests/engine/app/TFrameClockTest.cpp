#include <gtest/gtest.h>

#include <cstdint>

#include "engine/app/TFrameClock.h"

TEST(TFrameClock, StepIsCappedAtATenthOfASecond)
{
    int32_t last = 1000;
    EXPECT_FLOAT_EQ(TakeFrameStep(last, 1016), 0.016f);
    EXPECT_FLOAT_EQ(TakeFrameStep(last, 1016), 0.0f);
    // A long stall (or the first frame after a long start-up) advances 0.1 s only.
    EXPECT_FLOAT_EQ(TakeFrameStep(last, 61016), 0.1f);
    EXPECT_EQ(last, 61016);
}

TEST(TFrameClock, ClockGoingBackOrWrappingGivesTheCap)
{
    int32_t last = 5000;
    EXPECT_FLOAT_EQ(TakeFrameStep(last, 4990), 0.1f);
    last = INT32_MAX - 5;
    // Across the 32-bit wrap the unsigned difference is the true 11 ms.
    EXPECT_FLOAT_EQ(TakeFrameStep(last, INT32_MIN + 5), 0.011f);
    last = -10;
    EXPECT_FLOAT_EQ(TakeFrameStep(last, 20), 0.030f);
}
