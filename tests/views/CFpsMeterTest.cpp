#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "engine/data/ProfileFiles.h"
#include "engine/util/Time.h"
#include "tests/views/PuzzleTestSupport.h"
#include "views/effects/CFpsMeter.h"

namespace {
// The monotonic clock under the test's hand: each reading takes the next
// queued time; with none queued it reads `now`.
struct TTestClock {
    TTestClock()
    {
        SetTimeSourceForTest([this] {
            if (!reads.empty()) {
                now = reads.front();
                reads.pop_front();
            }
            return now;
        });
    }
    ~TTestClock() { SetTimeSourceForTest(nullptr); }
    int32_t now = 10000;
    std::deque<int32_t> reads;
};
} // namespace

TEST(CFpsMeter, TextChangesAtMostOnceASecond)
{
    TPuzzleRig rig;
    TTestClock clock;
    CFpsMeter meter;
    EXPECT_TRUE(meter.IsKindOf(CScriptEffect::ClassId()));
    int changes = 0;
    std::string last;
    const int32_t start = clock.now;
    for (int frame = 0; frame < 250; ++frame) {
        clock.now += 10 + frame % 13;
        meter.Update(0.016f);
        if (meter.GetShownText() != last) {
            ++changes;
            last = meter.GetShownText();
        }
    }
    const int seconds = (clock.now - start) / 1000;
    EXPECT_GE(changes, 2);
    EXPECT_LE(changes, seconds);
    // The rate of the single frame before the last refresh.
    EXPECT_GE(std::stoi(last), 1000 / 22);
    EXPECT_LE(std::stoi(last), 100);
}

TEST(CFpsMeter, RefreshDueInAFrameWithoutAMillisecondWaitsForTheNextFrame)
{
    TPuzzleRig rig;
    TTestClock clock;
    CFpsMeter meter;
    // Each update reads the clock as it starts and again as it ends.
    clock.reads = {10500, 11500};
    meter.Update(0.5f);
    EXPECT_EQ(meter.GetShownText(), "");
    // Starts in the millisecond the last one ended: a refresh is due, but there is no rate.
    clock.reads = {11500, 11500};
    meter.Update(0);
    EXPECT_EQ(meter.GetShownText(), "");
    clock.reads = {11520, 11520};
    meter.Update(0.02f);
    EXPECT_EQ(meter.GetShownText(), "50");
}

TEST(CFpsMeter, IsMadeOnlyWhenTheMarkerFileExists)
{
    TPuzzleRig rig;
    EXPECT_EQ(CreateFpsMeterWhenAsked(), nullptr);
    std::filesystem::create_directories(ProfileDataFolder());
    std::ofstream(ProfileDataFolder() + "/fps.txt") << "";
    EXPECT_NE(CreateFpsMeterWhenAsked(), nullptr);
}
