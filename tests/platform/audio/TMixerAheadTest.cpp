#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/TMixer.h"
#include "tests/support/TestSupport.h"

// The mixer with its decoding done ahead (here by hand, at chosen moments, as
// the worker thread would) must sound as the mixer that decodes in the block.

namespace {

std::string Fixture(const char* name) { return (SourceDir() / "tests/data/audio" / name).string(); }

// What a run of a script gave: every sample, the notices' times and the
// stream's position and state after each block.
struct THeard {
    std::vector<float> samples;
    std::vector<int64_t> notices;  // ms
    std::vector<int64_t> positions;
    std::vector<bool> playing;
};

struct TRun {
    TMixer mixer;
    TAudioStream stream = 0;
    bool ahead = false;
    THeard heard;

    static void Proc(void* user)
    {
        auto* run = static_cast<TRun*>(user);
        run->heard.notices.push_back(run->mixer.MixedFrames() * 1000 / run->mixer.OutputRate());
    }
    void Mix(int ms)
    {
        std::vector<float> block(2 * 441);
        for (int t = 0; t < ms; t += 10) {
            if (ahead)
                mixer.DecodeAheadNow();
            mixer.Mix(block.data(), 441);
            mixer.DeliverNotices();
            heard.samples.insert(heard.samples.end(), block.begin(), block.end());
            heard.positions.push_back(mixer.GetPositionBytes(stream));
            heard.playing.push_back(mixer.IsPlaying(stream));
        }
    }
};

// Steps of a script on one run.
using TScript = std::function<void(TRun&)>;

THeard Play(const char* file, bool ahead, const TScript& script)
{
    TRun run;
    run.ahead = ahead;
    run.stream = run.mixer.CreateStream(Fixture(file));
    EXPECT_NE(run.stream, 0u);
    run.mixer.SetEndProc(run.stream, &TRun::Proc, &run);
    script(run);
    EXPECT_EQ(run.mixer.Underruns(), 0);
    return run.heard;
}

} // namespace

TEST(TMixerAhead, SoundsAsDecodingInTheBlock)
{
    struct TCase {
        const char* name;
        // Switching looping on after the decoder found the end starts the
        // next pass afresh, where a decoder still before the end runs on into
        // it: at another rate the samples then differ by the interpolation.
        bool sameSamples;
        TScript script;
    } scripts[] = {
        {"loops, restarts, then ends with looping off", true,
         [](TRun& r) {
             r.mixer.SetStreamLoop(r.stream, true);
             r.mixer.PlayStream(r.stream, false);
             r.Mix(1300);
             r.mixer.PlayStream(r.stream, true);
             r.Mix(300);
             r.mixer.SlideVolume(r.stream, 0.2f, 150);
             r.mixer.SetStreamLoop(r.stream, false);  // the decoder is already past the wrap
             r.Mix(1500);
         }},
        {"pauses, resumes, stops and plays again", true,
         [](TRun& r) {
             r.mixer.PlayStream(r.stream, false);
             r.Mix(200);
             r.mixer.PauseStream(r.stream);
             r.Mix(100);
             r.mixer.PlayStream(r.stream, false);
             r.Mix(200);
             r.mixer.StopStream(r.stream);
             r.Mix(50);
             r.mixer.PlayStream(r.stream, true);
             r.Mix(1200);
             r.mixer.PlayStream(r.stream, true);  // after the end
             r.Mix(300);
         }},
        {"looping switched on close to the end", false,
         [](TRun& r) {
             r.mixer.PlayStream(r.stream, false);
             r.Mix(450);
             r.mixer.SetStreamLoop(r.stream, true);
             r.Mix(1200);
             r.mixer.SetStreamLoop(r.stream, false);
             r.Mix(1000);
         }},
    };
    for (const char* file : {"beep_half_44k.ogg", "tone_1s_22k.ogg"}) {
        for (const TCase& c : scripts) {
            SCOPED_TRACE(std::string(file) + ": " + c.name);
            THeard inBlock = Play(file, false, c.script);
            THeard ahead = Play(file, true, c.script);
            EXPECT_EQ(ahead.notices, inBlock.notices);
            EXPECT_EQ(ahead.playing, inBlock.playing);
            ASSERT_EQ(ahead.samples.size(), inBlock.samples.size());
            if (c.sameSamples) {
                EXPECT_EQ(ahead.positions, inBlock.positions);
                size_t differ = 0;
                for (size_t i = 0; i < ahead.samples.size(); ++i)
                    differ += ahead.samples[i] != inBlock.samples[i];
                EXPECT_EQ(differ, 0u);
            }
        }
    }
}

TEST(TMixerAhead, NothingDecodedIsSilenceAndCountedAndARestartWaitsForItsSeek)
{
    TMixer mixer;
    TAudioStream s = mixer.CreateStream(Fixture("tone_1s_22k.ogg"));
    mixer.PlayStream(s, false);
    mixer.DecodeAheadNow();  // from here on Mix decodes nothing itself
    std::vector<float> block(2 * 4410);
    auto peak = [&] {
        float p = 0.0f;
        for (float v : block)
            p = std::max(p, std::fabs(v));
        return p;
    };
    EXPECT_GT(mixer.BufferedFrames(s), 4410);
    mixer.Mix(block.data(), 4410);
    EXPECT_GT(peak(), 0.1f);
    EXPECT_EQ(mixer.Underruns(), 0);

    // The ring runs dry: what was buffered is heard, the rest is silence.
    int64_t left = mixer.BufferedFrames(s);
    block.assign(2 * 16384, 1.0f);
    mixer.Mix(block.data(), 16384);
    EXPECT_GT(std::fabs(block[2 * (left - 1)]), 0.0f);
    EXPECT_TRUE(std::all_of(block.begin() + 2 * left, block.end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(mixer.Underruns(), 1);
    EXPECT_TRUE(mixer.IsPlaying(s));

    // A restart stays silent, without counting, until its seek is done.
    mixer.DecodeAheadNow();
    mixer.PlayStream(s, true);
    EXPECT_EQ(mixer.BufferedFrames(s), 0);
    EXPECT_EQ(mixer.GetPositionBytes(s), 0);
    block.resize(2 * 441);
    mixer.Mix(block.data(), 441);
    EXPECT_EQ(peak(), 0.0f);
    EXPECT_EQ(mixer.Underruns(), 1);
    mixer.DecodeAheadNow();
    mixer.Mix(block.data(), 441);
    EXPECT_GT(peak(), 0.1f);
    EXPECT_NEAR(mixer.BytesToSeconds(s, mixer.GetPositionBytes(s)), 0.01, 0.001);

    // The end of a file is no underrun.
    block.resize(2 * 4410);
    for (int i = 0; i < 20 && mixer.IsPlaying(s); ++i) {
        mixer.DecodeAheadNow();
        mixer.Mix(block.data(), 4410);
    }
    EXPECT_FALSE(mixer.IsPlaying(s));
    EXPECT_EQ(mixer.Underruns(), 1);
}

// A sound is heard from its first block on, and for the blocks after it, while
// the worker is kept from it: a new stream (the worker never reached it) and a
// restart (the worker did the seek, then did nothing more).
TEST(TMixerAhead, FirstBlocksPlayWhileTheWorkerIsHeldBack)
{
    struct TCase {
        const char* name;
        std::function<TAudioStream(TMixer&)> start;
    } cases[] = {
        {"played the moment it is made",
         [](TMixer& mixer) {
             mixer.DecodeAheadNow();  // decoding ahead from here on, with no stream yet
             TAudioStream s = mixer.CreateStream(Fixture("tone_1s_22k.ogg"));
             mixer.PlayStream(s, false);
             return s;
         }},
        {"restarted with a full ring",
         [](TMixer& mixer) {
             TAudioStream s = mixer.CreateStream(Fixture("tone_1s_22k.ogg"));
             mixer.PlayStream(s, false);
             std::vector<float> block(2 * 1024);
             for (int i = 0; i < 3; ++i) {
                 mixer.DecodeAheadNow();
                 mixer.Mix(block.data(), 1024);
             }
             mixer.DecodeAheadNow();
             mixer.PlayStream(s, true);
             mixer.DecodeAheadOnce();  // the seek and its first frames, then the worker is held
             return s;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMixer mixer;
        TAudioStream s = c.start(mixer);
        std::vector<float> block(2 * 1024);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            mixer.Mix(block.data(), 1024);
            // Sound to the block's end, not only at its start.
            EXPECT_GT(*std::max_element(block.begin() + 3 * 512, block.end()), 0.1f);
        }
        EXPECT_EQ(mixer.Underruns(), 0);
        EXPECT_NEAR(mixer.BytesToSeconds(s, mixer.GetPositionBytes(s)), 4 * 1024 / 44100.0, 0.001);
    }
}
