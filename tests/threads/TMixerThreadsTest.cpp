#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/util/HeapCalls.h"
#include "platform/audio/TMixer.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

std::string Fixture(const char* name) { return (SourceDir() / "tests/data/audio" / name).string(); }

// A sound file that arrives slowly: a pipe fed with the first bytes of a
// fixture (its headers and the start of its audio), the rest only once
// released, or after ten seconds so that a test that waits wrongly fails
// rather than hangs. Whoever decodes past the first bytes waits inside the
// decoder, as on a slow disk.
class TSlowFile {
public:
    explicit TSlowFile(const TTempDir& dir) : path((dir.Path() / "slow.ogg").string())
    {
        // A reader gone early makes the last write fail instead of ending the test.
        signal(SIGPIPE, SIG_IGN);
        bytes = ReadFileBytes(SourceDir() / "tests/data/audio/tone_2s_22k.ogg");
        mkfifo(path.c_str(), 0600);
        writer = std::thread([this] {
            int fd = open(path.c_str(), O_WRONLY);
            if (fd < 0)
                return;
            // The headers end before byte 4096; the decoder reads 2048 at a time.
            const size_t first = 4096;
            Write(fd, bytes.data(), first);
            auto give_up = std::chrono::steady_clock::now() + 10s;
            while (!released && std::chrono::steady_clock::now() < give_up)
                std::this_thread::sleep_for(1ms);
            Write(fd, bytes.data() + first, bytes.size() - first);
            close(fd);
        });
    }
    ~TSlowFile()
    {
        Release();
        writer.join();
    }
    void Release() { released = true; }

    const std::string path;

private:
    static void Write(int fd, const char* data, size_t size)
    {
        while (size > 0) {
            ssize_t n = write(fd, data, size);
            if (n <= 0)
                return;
            data += n;
            size -= static_cast<size_t>(n);
        }
    }

    std::string bytes;
    std::atomic<bool> released{false};
    std::thread writer;
};

} // namespace

TEST(TMixerThreads, MainThreadNeverWaitsForADecodeInProgress)
{
    TTempDir dir;
    TSlowFile slowFile(dir);
    TMixer mixer;
    TAudioStream slow = mixer.CreateStream(slowFile.path);
    TAudioStream other = mixer.CreateStream(Fixture("tone_1s_22k.ogg"));
    ASSERT_NE(slow, 0u);
    ASSERT_NE(other, 0u);
    mixer.PlayStream(slow, false);
    mixer.PlayStream(other, false);

    // The audio thread's block gets stuck decoding the slow stream.
    std::atomic<bool> mixed{false};
    std::thread audio([&] {
        std::vector<float> out(2 * 1024);
        mixer.Mix(out.data(), 1024);
        mixed = true;
    });
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(mixed);

    // Everything the main thread does with the mixer goes through meanwhile.
    EXPECT_FLOAT_EQ(mixer.GetVolume(slow), 1.0f);
    mixer.SlideVolume(slow, 0.5f, 100);
    EXPECT_TRUE(mixer.IsSliding(slow));
    EXPECT_TRUE(mixer.IsPlaying(slow));
    EXPECT_EQ(mixer.GetPositionBytes(slow), 0);
    mixer.SetEndProc(other, [](void*) {}, nullptr);
    mixer.PauseStream(other);
    mixer.PlayStream(other, true);  // a seek of a stream the block is not decoding now
    TAudioStream extra = mixer.CreateStream(Fixture("beep_half_44k.ogg"));
    mixer.PlayStream(extra, false);
    mixer.FreeStream(extra);
    mixer.DeliverNotices();
    EXPECT_EQ(mixer.StreamCount(), 2);
    EXPECT_EQ(mixer.MixedFrames(), 0);
    EXPECT_FALSE(mixed);

    slowFile.Release();
    audio.join();
    EXPECT_EQ(mixer.MixedFrames(), 1024);
    mixer.FreeStream(slow);  // a stream whose block is done goes at once
    EXPECT_EQ(mixer.StreamCount(), 1);
}

TEST(TMixerThreads, WithTheWorkerTheAudioThreadNeverWaitsForTheDisk)
{
    TTempDir dir;
    TSlowFile slowFile(dir);
    TMixer mixer;
    TAudioStream other = mixer.CreateStream(Fixture("tone_1s_22k.ogg"));
    TAudioStream slow = mixer.CreateStream(slowFile.path);
    ASSERT_NE(other, 0u);
    ASSERT_NE(slow, 0u);
    mixer.SetStreamLoop(other, true);
    mixer.PlayStream(other, false);
    mixer.PlayStream(slow, false);
    mixer.StartDecodeAhead();
    std::this_thread::sleep_for(100ms);  // the worker gets stuck in the slow file

    // Blocks go on at once, silent where nothing is buffered; so do the main
    // thread's calls, a restart among them.
    std::vector<float> out(2 * 1024);
    auto start = std::chrono::steady_clock::now();
    for (int block = 0; block < 20; ++block)
        mixer.Mix(out.data(), 1024);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_GT(mixer.Underruns(), 0);
    EXPECT_EQ(mixer.MixedFrames(), 20 * 1024);
    mixer.SlideVolume(other, 0.5f, 10);
    EXPECT_TRUE(mixer.IsSliding(other));
    mixer.PlayStream(other, true);
    TAudioStream extra = mixer.CreateStream(Fixture("beep_half_44k.ogg"));
    mixer.FreeStream(extra);
    mixer.DeliverNotices();
    EXPECT_EQ(mixer.StreamCount(), 2);

    // Once the file comes, both streams are buffered again and heard.
    slowFile.Release();
    auto until = std::chrono::steady_clock::now() + 10s;
    while ((mixer.BufferedFrames(other) < 1024 || mixer.BufferedFrames(slow) < 1024) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    int64_t underruns = mixer.Underruns();
    mixer.Mix(out.data(), 1024);
    EXPECT_EQ(mixer.Underruns(), underruns);
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.1f);
    mixer.FreeStream(slow);
    mixer.FreeStream(other);
    mixer.DeliverNotices();
    EXPECT_EQ(mixer.StreamCount(), 0);
}

// The audio thread asks nothing of the heap: an allocation may wait for the
// allocator's lock, a free may hand memory back to the system. Blocks full of
// end notices (short looping sounds), restarts and slides, their decoding done
// ahead as the worker does.
TEST(TMixerThreads, BlocksNeitherAllocateNorFree)
{
    TMixer mixer;
    long notices = 0;
    std::vector<TAudioStream> streams;
    for (const char* file : {"beep_half_44k.ogg", "tone_1s_22k.ogg", "beep_half_44k.ogg"}) {
        TAudioStream s = mixer.CreateStream(Fixture(file));
        mixer.SetStreamLoop(s, true);
        mixer.SetEndProc(s, [](void* user) { ++*static_cast<long*>(user); }, &notices);
        mixer.PlayStream(s, false);
        streams.push_back(s);
    }
    std::vector<float> out(2 * 1024);
    long heapCalls = 0;
    for (int block = 0; block < 300; ++block) {  // 7 s of sound
        mixer.DecodeAheadNow();
        mixer.SlideVolume(streams[block % 3], static_cast<float>(block % 10) / 10, 50);
        if (block % 40 == 0)
            mixer.PlayStream(streams[block / 40 % 3], true);
        long before = HeapCalls();
        mixer.Mix(out.data(), 1024);
        heapCalls += HeapCalls() - before;
        mixer.DeliverNotices();
    }
    EXPECT_GT(notices, 20);
    EXPECT_EQ(heapCalls, 0);
}

namespace {

// One stream of the stress test and what its end procedure may see.
struct TTracked {
    TAudioStream stream = 0;
    std::atomic<bool> alive{false};
    std::thread::id mainThread;
    std::atomic<int> wrongThread{0}, afterFree{0}, calls{0};

    static void Proc(void* user)
    {
        auto* t = static_cast<TTracked*>(user);
        t->calls++;
        if (std::this_thread::get_id() != t->mainThread)
            t->wrongThread++;
        if (!t->alive)
            t->afterFree++;
    }
};

} // namespace

class TMixerStress : public testing::TestWithParam<bool> {};

// Without the worker the audio thread decodes; with it, three threads share
// every stream.
TEST_P(TMixerStress, MainThreadControlsStreamsWhileTheAudioThreadMixes)
{
    const bool ahead = GetParam();
    TMixer mixer;
    if (ahead)
        mixer.StartDecodeAhead();
    const char* const files[] = {"beep_half_44k.ogg", "tone_1s_22k.ogg", "tone_1700ms_22k.ogg"};
    std::vector<TTracked> tracked(8);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> out(2 * 256);
        while (!stop) {
            mixer.Mix(out.data(), 256);  // short blocks: many ends and wraps
            if (ahead)
                std::this_thread::sleep_for(1ms);  // some 6 times faster than played: the worker keeps up
        }
    });
    std::mt19937 random(7);
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 1500ms) {
        TTracked& t = tracked[random() % tracked.size()];
        switch (random() % 9) {
        case 0:
            if (!t.stream) {
                t.stream = mixer.CreateStream(Fixture(files[random() % 3]));
                t.mainThread = std::this_thread::get_id();
                t.alive = true;
                mixer.SetEndProc(t.stream, &TTracked::Proc, &t);
                mixer.PlayStream(t.stream, false);
            }
            break;
        case 1:
            if (t.stream) {
                mixer.FreeStream(t.stream);
                t.alive = false;
                t.stream = 0;
            }
            break;
        case 2: mixer.PlayStream(t.stream, true); break;
        case 3: mixer.PlayStream(t.stream, false); break;
        case 4: mixer.PauseStream(t.stream); break;
        case 5: mixer.StopStream(t.stream); break;
        case 6: mixer.SetStreamLoop(t.stream, random() % 2 == 0); break;
        case 7: mixer.SlideVolume(t.stream, static_cast<float>(random() % 100) / 100, static_cast<int>(random() % 50)); break;
        default:
            mixer.GetVolume(t.stream);
            mixer.GetPositionBytes(t.stream);
            mixer.IsPlaying(t.stream);
            break;
        }
        mixer.DeliverNotices();
    }
    stop = true;
    audio.join();
    // However the random run went (a slow machine may never let a stream reach
    // its end), one stream played to its end gets its notice on this thread.
    TTracked& last = tracked[0];
    if (last.stream) {
        mixer.FreeStream(last.stream);
        last.alive = false;
    }
    last.stream = mixer.CreateStream(Fixture("beep_half_44k.ogg"));
    last.mainThread = std::this_thread::get_id();
    last.alive = true;
    last.calls = 0;
    mixer.SetEndProc(last.stream, &TTracked::Proc, &last);
    mixer.PlayStream(last.stream, false);
    std::vector<float> out(2 * 1024);
    for (int block = 0; block < 1000 && last.calls == 0; ++block) {
        mixer.Mix(out.data(), 1024);
        mixer.DeliverNotices();
        if (ahead)
            std::this_thread::sleep_for(2ms);
    }
    mixer.DeliverNotices();
    int calls = 0;
    for (TTracked& t : tracked) {
        EXPECT_EQ(t.wrongThread, 0);
        EXPECT_EQ(t.afterFree, 0);
        calls += t.calls;
    }
    EXPECT_GT(calls, 0);
    std::set<TAudioStream> live;
    for (TTracked& t : tracked)
        if (t.stream)
            live.insert(t.stream);
    EXPECT_EQ(mixer.StreamCount(), static_cast<int>(live.size()));
}

INSTANTIATE_TEST_SUITE_P(TMixerThreads, TMixerStress, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "DecodedAhead" : "DecodedInTheBlock";
                         });
