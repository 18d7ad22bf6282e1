#include <gtest/gtest.h>

#include <vector>

#include "engine/app/TFramePacer.h"

namespace {
// Runs frames that each take workUs (and end no earlier than the next display
// refresh when vsyncUs is set) for one simulated second; the frame count.
int FramesInOneSecond(TFramePacer& pacer, int64_t workUs, int64_t vsyncUs = 0)
{
    int64_t now = 0;
    int frames = 0;
    while (now < 1000000) {
        now += workUs;
        if (vsyncUs > 0)
            now = (now + vsyncUs - 1) / vsyncUs * vsyncUs;
        ++frames;
        now += pacer.FrameDone(now);
    }
    return frames;
}
} // namespace

// Where the swap does not wait, cheap frames are spaced at about the display's
// rate (60 Hz when unknown) instead of running as fast as the machine can.
TEST(TFramePacer, FastFramesRunAtAboutTheRefreshRate)
{
    struct Case {
        int hz;
        int64_t workUs;
        int low, high;
    } cases[] = {{0, 100, 58, 66}, {60, 2000, 58, 66}, {75, 500, 73, 82}, {144, 1000, 140, 155}};
    for (const Case& c : cases) {
        TFramePacer pacer;
        pacer.SetRefreshRate(c.hz);
        const int frames = FramesInOneSecond(pacer, c.workUs);
        EXPECT_GE(frames, c.low) << c.hz;
        EXPECT_LE(frames, c.high) << c.hz;
    }
}

// Where the swap waits for the display, the pacer never sleeps (no refresh is
// missed), and frames slower than the period are not delayed either.
TEST(TFramePacer, FramesThatTakeAPeriodAreNeverDelayed)
{
    TFramePacer pacer;
    pacer.SetRefreshRate(60);
    int64_t now = 0;
    for (int i = 0; i < 600; ++i) {
        now += 16667;   // the swap returned at the next refresh
        EXPECT_EQ(pacer.FrameDone(now), 0) << i;
    }
    for (int i = 0; i < 10; ++i) {
        now += 50000;   // a slow scene
        EXPECT_EQ(pacer.FrameDone(now), 0) << i;
    }
    TFramePacer fresh;
    fresh.SetRefreshRate(60);
    EXPECT_EQ(FramesInOneSecond(fresh, 100, 16667), 60);
}

// After a stall the pacer does not rush frames to catch up.
TEST(TFramePacer, StallDoesNotMakeABurstOfFrames)
{
    TFramePacer pacer;
    pacer.SetRefreshRate(60);
    int64_t now = 0;
    now += pacer.FrameDone(now);
    now += 500000;
    EXPECT_EQ(pacer.FrameDone(now), 0);
    now += 100;
    EXPECT_GT(pacer.FrameDone(now), 10000);
}
