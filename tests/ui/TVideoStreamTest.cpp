#include <gtest/gtest.h>

#include <vector>

#include "engine/render/TTexture.h"
#include "tests/ui/VideoFixtures.h"
#include "ui/video/TVideoStream.h"

using namespace video_fixtures;

namespace {
// A stream without a thread on assets/video/steps.webm, its texture made and its
// ring of three filled.
struct TInlineStream {
    TInlineStream() : stream("assets/video/steps.webm")
    {
        box.AddVideo("steps", "steps.webm");
        stream.Open();
        texture = stream.GetTexture();
        stream.StartInline();
    }
    // Takes the next frame into a frame-sized buffer: its first pixel, or 0
    // when nothing was taken.
    uint32_t Take()
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(kStepsWidth) * kStepsHeight * 4);
        if (!stream.TakeFrame(pixels.data(), kStepsWidth * 4, kStepsHeight))
            return 0;
        return uint32_t(pixels[0]) | uint32_t(pixels[1]) << 8 | uint32_t(pixels[2]) << 16 | uint32_t(pixels[3]) << 24;
    }

    TVideoSandbox box;
    TVideoStream stream;
    TSafePointer<TTexture*> texture;
};
} // namespace

TEST(TVideoStream, OpenStreamMakesTheVideoTextureAndPublishesTheFrameSize)
{
    TInlineStream s;
    ASSERT_TRUE(s.texture);
    EXPECT_EQ(s.texture->width, kStepsWidth);
    EXPECT_EQ(s.texture->height, kStepsHeight);
    EXPECT_EQ(s.stream.GetFrameBytes(), kStepsWidth * 4 * kStepsHeight);
    EXPECT_TRUE(s.stream.IsReady());
    EXPECT_EQ(s.stream.GetFrameCount(), 3);
    // The stream is itself the weak pointer to its texture.
    EXPECT_TRUE(s.stream.GetRaw() == s.texture.GetRaw());
}

TEST(TVideoStream, OldestWaitingFrameIsTakenFirstAcrossTheRingsWrap)
{
    TInlineStream s;
    EXPECT_EQ(s.Take(), Grey(StepLuma(0)));
    EXPECT_EQ(s.Take(), Grey(StepLuma(1)));
    // Frames 3 and 4 go into entries 0 and 1, ahead of entry 2 in ring order.
    s.stream.Pump();
    for (int frame = 2; frame <= 4; ++frame)
        EXPECT_EQ(s.Take(), Grey(StepLuma(frame))) << frame;
    EXPECT_EQ(s.Take(), 0u);
}

TEST(TVideoStream, FramesDecodedBeforeTheEndAreStillTakenAfterTheStreamCloses)
{
    TInlineStream s;
    std::vector<uint32_t> taken;
    while (!s.stream.IsClosed()) {
        s.stream.Pump();
        if (uint32_t texel = s.Take())
            taken.push_back(texel);
    }
    while (uint32_t texel = s.Take())
        taken.push_back(texel);
    ASSERT_EQ(taken.size(), static_cast<size_t>(kStepsFrames));
    for (int i = 0; i < kStepsFrames; ++i)
        EXPECT_EQ(taken[i], Grey(StepLuma(i))) << i;
    EXPECT_FALSE(s.stream.HasMoreFrames());
    EXPECT_FALSE(s.stream.HasWaitingFrame());
}

TEST(TVideoStream, StopEndsTakingAtOnceAndClosesAtTheNextPump)
{
    TInlineStream s;
    s.stream.RequestStop();
    EXPECT_TRUE(s.stream.IsStopRequested());
    EXPECT_EQ(s.Take(), 0u);
    EXPECT_TRUE(s.stream.HasWaitingFrame());
    EXPECT_FALSE(s.stream.IsClosed());
    s.stream.Pump();
    EXPECT_TRUE(s.stream.IsClosed());
}

TEST(TVideoStream, CachedTextureOfAnotherSizeIsReplacedByOneOfTheVideosSize)
{
    TVideoSandbox box;
    box.AddVideo("steps", "steps.webm");
    // A smaller "video" texture left by an earlier video: the named cache
    // replaces a texture asked for at another size.
    TSafePointer<TTexture*> small = box.manager->CreateTexture(32, 24, kTextureDynamic, "video");
    TVideoStream stream("assets/video/steps.webm");
    ASSERT_TRUE(stream.Open());
    TSafePointer<TTexture*> texture = stream.GetTexture();
    ASSERT_TRUE(texture);
    EXPECT_FALSE(small);
    EXPECT_EQ(texture->width, kStepsWidth);
    EXPECT_EQ(texture->height, kStepsHeight);
    stream.StartInline();
    int pitch = 0;
    uint8_t* bits = texture->Lock(&pitch, true);
    ASSERT_NE(bits, nullptr);
    EXPECT_TRUE(stream.TakeFrame(bits, pitch, texture->height));
    texture->Unlock();
    EXPECT_EQ(box.Texel(texture->GetHandle(), kStepsWidth - 1, kStepsHeight - 1), Grey(StepLuma(0)));
}

TEST(TVideoStream, FileThatDoesNotOpenClosesAtOnce)
{
    TVideoSandbox box;
    TVideoStream stream("assets/video/absent.webm");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(stream.Open());
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(stream.IsClosed());
    EXPECT_FALSE(stream.GetTexture());
    EXPECT_EQ(stream.GetFrameBytes(), 0);
}
