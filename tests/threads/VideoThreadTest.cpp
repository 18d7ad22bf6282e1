// The video model and stream with their decoding thread (also run under
// ThreadSanitizer in the tsan tree).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "animation/CAnimator.h"
#include "engine/audio/TSound.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TTexture.h"
#include "tests/ui/VideoFixtures.h"
#include "ui/video/TVideoStream.h"
#include "ui/video/Video.h"

using namespace video_fixtures;

namespace {
constexpr float kFrame = 1.0f / 24.0f;
constexpr auto kPatience = std::chrono::seconds(20);

// A video of assets/video/<name>.webm started on a decoding thread.
std::unique_ptr<Video> StartThreaded(CAnimator& animator, const std::string& name)
{
    auto video = std::make_unique<Video>(&animator, "video");
    TXmlNode node("MODEL");
    node.AddAttribute("path", ("video/" + name).c_str());
    node.AddAttribute("no_thread", "false");
    node.Flush();
    video->LoadXml(node);
    return video;
}

// Frame updates, a millisecond apart, until the condition holds or patience ends;
// each shown frame's first texel is passed to the observer.
template <class Done, class Observe>
bool UpdateUntil(TVideoSandbox& box, Video& video, Done done, Observe observe)
{
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        int before = video.GetShownFrames();
        video.Update(kFrame);
        if (video.GetShownFrames() > before)
            observe(box.Texel(video.GetTexture().GetRaw()->GetHandle(), 0, 0));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class VideoThread : public testing::Test {
protected:
    void SetUp() override
    {
        if (!Video::HasSeveralProcessors())
            GTEST_SKIP() << "one processor: videos decode without a thread";
        box.AddVideo("steps", "steps.webm");
        box.AddSound("steps");
    }

    TVideoSandbox box;
    CAnimator animator;
};
} // namespace

TEST_F(VideoThread, PlaysItsFramesInOrderAndFinishes)
{
    auto video = StartThreaded(animator, "steps");
    ASSERT_TRUE(video->IsThreaded());
    std::vector<uint32_t> shown;
    ASSERT_TRUE(UpdateUntil(box, *video, [&] { return video->IsFinished(); },
                            [&](uint32_t texel) { shown.push_back(texel); }));
    // Late frames may be dropped; the rest come in decoding order.
    ASSERT_FALSE(shown.empty());
    int last = -1;
    for (uint32_t texel : shown) {
        int frame = (static_cast<int>(texel & 0xFF) - StepLuma(0)) / 15;
        EXPECT_EQ(texel, Grey(StepLuma(frame)));
        EXPECT_GT(frame, last);
        last = frame;
    }
    EXPECT_FALSE(video->GetSound()->IsPlaying());
}

// The video window's set-up shows the first frame; it stays while the thread
// opens the file and fills its ring, until the first frame the stream shows.
TEST_F(VideoThread, FirstFrameOfTheSetUpStaysUntilTheStreamShowsOne)
{
    Video video(&animator, "video");
    video.SetVideo("video/steps");
    ASSERT_TRUE(video.IsThreaded());
    const auto texel = [&] { return box.Texel(video.GetTexture().GetRaw()->GetHandle(), 0, 0); };
    ASSERT_TRUE(video.GetTexture());
    EXPECT_EQ(texel(), Grey(StepLuma(0)));
    video.Start();
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (video.GetShownFrames() == 0 && std::chrono::steady_clock::now() < deadline) {
        ASSERT_EQ(texel(), Grey(StepLuma(0)));
        video.Update(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GT(video.GetShownFrames(), 0);
    // The stream's own texture now, holding a frame of the file.
    EXPECT_EQ(video.GetTexture().GetRaw(), video.GetStream()->GetTexture().GetRaw());
    const int frame = (static_cast<int>(texel() & 0xFF) - StepLuma(0)) / 15;
    EXPECT_EQ(texel(), Grey(StepLuma(frame)));
    ASSERT_TRUE(UpdateUntil(box, video, [&] { return video.IsFinished(); }, [](uint32_t) {}));
}

TEST_F(VideoThread, StopWhilePlayingSilencesAndFinishesOnceTheThreadHasClosed)
{
    auto video = StartThreaded(animator, "steps");
    ASSERT_TRUE(UpdateUntil(box, *video, [&] { return video->GetShownFrames() >= 2; }, [](uint32_t) {}));
    video->Stop();
    EXPECT_FALSE(video->GetSound()->IsPlaying());
    int shown = video->GetShownFrames();
    ASSERT_TRUE(UpdateUntil(box, *video, [&] { return video->IsFinished(); }, [](uint32_t) {}));
    EXPECT_EQ(video->GetShownFrames(), shown);
    EXPECT_FALSE(video->GetSound()->IsPlaying());
}

TEST_F(VideoThread, DeletingAVideoWaitsForItsThreadAtAnyStage)
{
    // Before the texture exists (the thread waits for the frame size), while
    // playing with a full ring, and after a second start replaced the stream.
    for (int updates : {0, 3}) {
        auto video = StartThreaded(animator, "steps");
        for (int i = 0; i < updates; ++i)
            video->Update(kFrame);
        if (updates)
            video->Start();
        video.reset();
    }
    SUCCEED();
}

TEST_F(VideoThread, FileThatCannotPlayFinishesFromItsThread)
{
    box.AddVideo("vp9", "steps_vp9.webm");
    for (const char* name : {"vp9", "absent"}) {
        testing::internal::CaptureStderr();
        auto video = StartThreaded(animator, name);
        bool finished = UpdateUntil(box, *video, [&] { return video->IsFinished(); }, [](uint32_t) {});
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(finished) << name;
        EXPECT_FALSE(video->GetTexture()) << name;
    }
}

TEST_F(VideoThread, DecodingThreadWaitsForTheFrameSizeAndLeavesOnAStop)
{
    TVideoStream stream("assets/video/steps.webm");
    std::thread decoder(&TVideoStream::DecodeThread, &stream);
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!stream.IsOpen() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(stream.IsOpen());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // No texture yet, so nothing has been decoded.
    EXPECT_FALSE(stream.IsReady());
    EXPECT_FALSE(stream.IsClosed());
    stream.RequestStop();
    decoder.join();
    EXPECT_TRUE(stream.IsClosed());
    EXPECT_FALSE(stream.IsReady());
}
