/*
 * Mixes by hand, without a sound device, and checks streams by the peak of their samples, their
 * position in the file and the times of their end notices. MixFor plays both the audio callback
 * and the frame tick, mixing 441 frames and then delivering notices, so time is counted in mixed
 * frames and not by the wall clock. The last two tests go through the SDL device, with its driver
 * chosen by an environment variable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/TMixer.h"
#include "platform/audio/TSdlAudioDevice.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Fixture(const char* name) { return (SourceDir() / "tests/data/audio" / name).string(); }

// Collects end notices with the mixer time (ms) at which they were delivered.
struct TEndLog {
    TMixer* mixer = nullptr;
    std::vector<int64_t> at;
    static void Proc(void* user)
    {
        auto* log = static_cast<TEndLog*>(user);
        // The time is that of the delivery, from the frames mixed so far: 51 blocks of 441 are
        // 22491 frames, and 22491 * 1000 / 44100 gives 510.
        log->at.push_back(log->mixer->MixedFrames() * 1000 / log->mixer->OutputRate());
    }
};

// Mixes ms milliseconds in 10 ms blocks, delivering notices after each block
// as the frame tick does; returns the loudest sample heard.
float MixFor(TMixer& mixer, int ms)
{
    std::vector<float> block(2 * 441);
    float peak = 0.0f;
    for (int t = 0; t < ms; t += 10) {
        mixer.Mix(block.data(), 441);
        for (float v : block)
            peak = std::max(peak, std::fabs(v));
        mixer.DeliverNotices();
    }
    return peak;
}

} // namespace

TEST(TMixer, MissingFileGivesNoStreamAndStreamZeroIsIgnored)
{
    TMixer mixer;
    EXPECT_EQ(mixer.CreateStream(Fixture("absent.ogg")), 0u);
    EXPECT_EQ(mixer.CreateStream((SourceDir() / "README.md").string()), 0u);
    mixer.PlayStream(0, true);
    mixer.SlideVolume(0, 0.5f, 10);
    // Proc reads through its user pointer, so a notice for stream 0 would crash in the MixFor
    // below.
    mixer.SetEndProc(0, &TEndLog::Proc, nullptr);
    EXPECT_EQ(mixer.GetLengthBytes(0), -1);
    EXPECT_LT(mixer.BytesToSeconds(0, mixer.GetLengthBytes(0)), 0.0);
    EXPECT_EQ(MixFor(mixer, 50), 0.0f);
}

TEST(TMixer, LengthsAndEndTimesFollowTheFileAtAnyRate)
{
    struct TCase {
        const char* file;
        double seconds;
    } cases[] = {{"beep_half_44k.ogg", 0.5}, {"tone_1s_22k.ogg", 1.0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.file);
        TMixer mixer;
        TEndLog log{&mixer, {}};
        TAudioStream s = mixer.CreateStream(Fixture(c.file));
        ASSERT_NE(s, 0u);
        EXPECT_DOUBLE_EQ(mixer.BytesToSeconds(s, mixer.GetLengthBytes(s)), c.seconds);
        mixer.SetEndProc(s, &TEndLog::Proc, &log);
        mixer.PlayStream(s, false);
        EXPECT_GT(MixFor(mixer, static_cast<int>(c.seconds * 1000) - 10), 0.1f);
        EXPECT_TRUE(log.at.empty());
        EXPECT_TRUE(mixer.IsPlaying(s));
        MixFor(mixer, 300);
        ASSERT_EQ(log.at.size(), 1u);
        // The end is found by the block after the last full one: 0.5 s is used up at 500 ms and
        // its notice comes at 510, 1.0 s gives 1010. The remainder is 0 for both lengths.
        EXPECT_EQ(log.at[0], static_cast<int64_t>(c.seconds * 1000) + 10 - (static_cast<int>(c.seconds * 1000) % 10));
        EXPECT_FALSE(mixer.IsPlaying(s));
    }
}

TEST(TMixer, NoticesWaitForDeliveryAndDieWithTheirProcedure)
{
    TMixer mixer;
    TEndLog log{&mixer, {}};
    TAudioStream s = mixer.CreateStream(Fixture("beep_half_44k.ogg"));
    mixer.SetEndProc(s, &TEndLog::Proc, &log);
    mixer.PlayStream(s, false);
    // One second, twice the length of the beep, so the end falls inside a single Mix call.
    std::vector<float> block(2 * 44100);
    mixer.Mix(block.data(), 44100);  // the end happens on the mixing side only
    EXPECT_TRUE(log.at.empty());
    mixer.DeliverNotices();
    EXPECT_EQ(log.at.size(), 1u);

    mixer.PlayStream(s, true);
    mixer.Mix(block.data(), 44100);
    mixer.SetEndProc(s, nullptr, nullptr);  // a removed procedure drops what was queued
    mixer.DeliverNotices();
    EXPECT_EQ(log.at.size(), 1u);

    mixer.SetEndProc(s, &TEndLog::Proc, &log);
    mixer.PlayStream(s, true);
    mixer.Mix(block.data(), 44100);
    // Freeing the stream also drops the notice already queued for it.
    mixer.FreeStream(s);
    mixer.DeliverNotices();
    EXPECT_EQ(log.at.size(), 1u);
    EXPECT_EQ(mixer.StreamCount(), 0);
}

TEST(TMixer, LoopingStreamWrapsAndReportsEveryPass)
{
    TMixer mixer;
    TEndLog log{&mixer, {}};
    TAudioStream s = mixer.CreateStream(Fixture("tone_1s_22k.ogg"));
    mixer.SetEndProc(s, &TEndLog::Proc, &log);
    mixer.SetStreamLoop(s, true);
    mixer.PlayStream(s, false);
    MixFor(mixer, 3500);
    EXPECT_TRUE(mixer.IsPlaying(s));
    // Each wrap is noticed one block late, as an end is, but the lateness does not add up: the
    // notices stay 1000 ms apart.
    EXPECT_EQ(log.at, (std::vector<int64_t>{1010, 2010, 3010}));
    mixer.SetStreamLoop(s, false);
    // The pass under way runs out: it began at 3000 ms, ends at 4000 and gives the fourth notice
    // within these 1000 ms.
    MixFor(mixer, 1000);
    EXPECT_EQ(log.at.size(), 4u);
    EXPECT_FALSE(mixer.IsPlaying(s));
}

TEST(TMixer, PauseKeepsThePlaceAndRestartGoesBack)
{
    TMixer mixer;
    TAudioStream s = mixer.CreateStream(Fixture("tone_1s_22k.ogg"));
    mixer.PlayStream(s, false);
    MixFor(mixer, 300);
    int64_t at = mixer.GetPositionBytes(s);
    EXPECT_NEAR(mixer.BytesToSeconds(s, at), 0.3, 0.001);
    mixer.PauseStream(s);
    EXPECT_EQ(MixFor(mixer, 200), 0.0f);
    EXPECT_EQ(mixer.GetPositionBytes(s), at);
    mixer.PlayStream(s, false);
    MixFor(mixer, 100);
    // 300 ms before the pause and 100 after it; the 200 ms spent paused do not count.
    EXPECT_NEAR(mixer.BytesToSeconds(s, mixer.GetPositionBytes(s)), 0.4, 0.001);
    mixer.PlayStream(s, true);
    MixFor(mixer, 100);
    EXPECT_NEAR(mixer.BytesToSeconds(s, mixer.GetPositionBytes(s)), 0.1, 0.001);
}

TEST(TMixer, SlidesRunOnTheMixerClockEvenWhenStopped)
{
    TMixer mixer;
    TAudioStream s = mixer.CreateStream(Fixture("tone_1s_22k.ogg"));
    EXPECT_FLOAT_EQ(mixer.GetVolume(s), 1.0f);
    mixer.SlideVolume(s, 0.0f, 100);
    EXPECT_TRUE(mixer.IsSliding(s));
    MixFor(mixer, 50);
    // Half of the slide from 1 to 0 has passed, though the stream was never played.
    EXPECT_NEAR(mixer.GetVolume(s), 0.5f, 0.01f);
    MixFor(mixer, 50);
    EXPECT_FALSE(mixer.IsSliding(s));
    EXPECT_EQ(mixer.GetVolume(s), 0.0f);
    mixer.PlayStream(s, false);
    EXPECT_EQ(MixFor(mixer, 100), 0.0f);  // silent at volume 0
    mixer.SlideVolume(s, 0.25f, 0);
    float quiet = MixFor(mixer, 100);
    mixer.SlideVolume(s, 1.0f, 0);
    float loud = MixFor(mixer, 100);
    EXPECT_GT(quiet, 0.0f);
    EXPECT_NEAR(quiet / loud, 0.25f, 0.03f);
}

TEST(TSdlAudioDevice, OpensPausesAndFreesOnTheDummyDriver)
{
    // SDL picks its driver from this variable when audio starts, so it is set before Start.
    TScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    TSdlAudioDevice device;
    ASSERT_TRUE(device.Start(44100));
    EXPECT_TRUE(device.IsOpen());
    TAudioStream s = device.CreateStream(Fixture("beep_half_44k.ogg"));
    device.PlayStream(s, false);
    device.Pause();
    device.Resume();
    device.Free();
    EXPECT_FALSE(device.IsOpen());
}

TEST(TSdlAudioDevice, UnknownDriverFailsToStartAndStaysUsable)
{
    TScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    TSdlAudioDevice device;
    EXPECT_FALSE(device.Start(44100));
    device.Pause();
    device.Resume();
    TAudioStream s = device.CreateStream(Fixture("beep_half_44k.ogg"));
    // After the failed start a stream is still made, with a handle other than 0.
    EXPECT_NE(s, 0u);
    device.Free();
}
