#include <gtest/gtest.h>
#include <md5.h>
#include <vpx/vp8.h>
#include <vpx/vp8dx.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/ui/VideoFixtures.h"
#include "ui/video/TVideoPlayer.h"

using namespace video_fixtures;

namespace {
// The MD5 of bytes as 32 hex digits.
std::string Md5Of(const std::string& bytes)
{
    char hex[MD5_DIGEST_STRING_LENGTH];
    MD5Data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), hex);
    return hex;
}

// Every frame of a player through a writer; the number of frames.
int WriteAll(TVideoPlayer& player, TFrameWriter& writer)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(player.width) * player.height * 4);
    int n = 0;
    while (DecodeWithPlayer(&player, pixels.data(), player.width * 4) == 1)
        EXPECT_TRUE(writer.Write(pixels.data(), player.width, player.height, ++n));
    return n;
}

constexpr size_t kStepsFrameBytes = size_t{kStepsWidth} * kStepsHeight * 4;
} // namespace

// The same twelve frames as WebM, IVF and raw frames: the probes of a
// command-line decoder find the kind and the frame size of each (the raw
// stream's from its first key frame), and all three decode to the same bytes.
TEST(VideoPlayerTools, EveryContainerOfOneVideoDecodesToTheSameFrames)
{
    TTempDir dir;
    struct Case {
        std::filesystem::path file;
        int kind;
    } cases[] = {
        {Fixture("steps.webm"), kVideoWebM},
        {Fixture("steps.ivf"), kVideoIvf},
        {dir.Write("steps.vp8", RawSteps()), kVideoRaw},
    };
    std::string first;
    for (const Case& c : cases) {
        int opened = -9;
        std::unique_ptr<TVideoPlayer> player = CreateVideoPlayer(c.file.string(), kPlayerProbeAll, &opened);
        ASSERT_TRUE(player) << c.file;
        EXPECT_EQ(opened, kVideoOpenOk);
        EXPECT_EQ(player->kind, c.kind) << c.file;
        EXPECT_EQ(player->width, kStepsWidth) << c.file;
        EXPECT_EQ(player->height, kStepsHeight) << c.file;
        EXPECT_STREQ(player->fourcc, "VP8");
        TFrameWriter md5("", true);
        EXPECT_EQ(WriteAll(*player, md5), kStepsFrames) << c.file;
        const std::string digest = md5.Finish();
        EXPECT_EQ(digest.size(), 32u);
        if (first.empty())
            first = digest;
        EXPECT_EQ(digest, first) << c.file;
        CloseVideoPlayer(player);
        EXPECT_EQ(player, nullptr);
    }

    // Without the probes (the game's opening) an IVF file is no video it can
    // show; an IVF file of another codec is refused like such a WebM file.
    std::string other = ReadFileBytes(Fixture("steps.ivf"));
    other.replace(8, 4, "VP90");
    testing::internal::CaptureStderr();
    int opened = 0;
    EXPECT_EQ(CreateVideoPlayer(dir.Write("vp9.ivf", other).string(), kPlayerProbeAll, &opened), nullptr);
    EXPECT_EQ(opened, kVideoOpenNotVp8);
    std::unique_ptr<TVideoPlayer> plain = CreateVideoPlayer(Fixture("steps.ivf").string());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->kind, kVideoRaw);
    EXPECT_EQ(DecodeWithPlayer(plain.get(), nullptr, 0), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Not VP8 video, quitting."), std::string::npos) << err;
    EXPECT_EQ(DecodeWithPlayer(nullptr, nullptr, 0), 0);
}

TEST(VideoPlayerTools, FramePatternsExpandSizesAndPaddedNumbers)
{
    struct Case {
        const char* pattern;
        int frame;
        const char* name;  // null: refused
    } cases[] = {
        {"f%w x%h-%4.bgra", 7, "f64 x48-0007.bgra"},
        {"%1_%9", 12345, "12345_000012345"},
        {"plain.raw", 3, "plain.raw"},
        {"%2", 123, "123"},
        {"a%q", 1, nullptr},
        {"a%", 1, nullptr},
        {"%0", 1, nullptr},
    };
    for (const Case& c : cases) {
        std::string out;
        testing::internal::CaptureStderr();
        const bool expanded = ExpandFramePattern(c.pattern, 64, 48, c.frame, out);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(expanded, c.name != nullptr) << c.pattern;
        if (c.name) {
            EXPECT_EQ(out, c.name);
        }
        EXPECT_EQ(err.empty(), expanded) << c.pattern;
    }
    EXPECT_TRUE(PatternNumbersFrames("f%w_%3.bgra"));
    EXPECT_FALSE(PatternNumbersFrames("f%w_%h.bgra"));
}

// A numbered pattern writes a file per frame, any other pattern one file of
// all frames, and the MD5 mode digests exactly those bytes; the frame dump
// writes the first frames (all twelve when fewer than asked) into one file.
TEST(VideoPlayerTools, WritersFilesDigestAndDumpHoldTheSameBytes)
{
    TTempDir dir;
    const std::string video = Fixture("steps.webm").string();
    const std::string digest = [&] {
        auto player = CreateVideoPlayer(video, kPlayerProbeAll);
        TFrameWriter md5("", true);
        WriteAll(*player, md5);
        return md5.Finish();
    }();

    auto player = CreateVideoPlayer(video);
    TFrameWriter frames((dir.Path() / "f%2_%wx%h.bgra").string(), false);
    ASSERT_EQ(WriteAll(*player, frames), kStepsFrames);
    EXPECT_EQ(frames.Finish(), "");
    std::string joined;
    for (int i = 1; i <= kStepsFrames; ++i) {
        const std::string bytes = ReadFileBytes(dir.Path() / ("f" + std::string(i < 10 ? "0" : "") +
                                                               std::to_string(i) + "_64x48.bgra"));
        ASSERT_EQ(bytes.size(), kStepsFrameBytes) << i;
        EXPECT_EQ(static_cast<uint8_t>(bytes[0]), StepLuma(i - 1)) << i;
        joined += bytes;
    }
    EXPECT_EQ(Md5Of(joined), digest);

    player = CreateVideoPlayer(video);
    TFrameWriter one((dir.Path() / "all.bgra").string(), false);
    WriteAll(*player, one);
    one.Finish();
    EXPECT_EQ(ReadFileBytes(dir.Path() / "all.bgra"), joined);

    EXPECT_EQ(DumpVideoFrames(video, (dir.Path() / "dump%1.raw").string()), kStepsFrames);
    EXPECT_EQ(ReadFileBytes(dir.Path() / "dump%1.raw"), joined);
    EXPECT_EQ(DumpVideoFrames(video, (dir.Path() / "five.raw").string(), 5), 5);
    EXPECT_EQ(ReadFileBytes(dir.Path() / "five.raw"), joined.substr(0, 5 * kStepsFrameBytes));
    testing::internal::CaptureStderr();
    EXPECT_EQ(DumpVideoFrames((dir.Path() / "none.webm").string(), (dir.Path() / "x.raw").string()), -1);
    EXPECT_EQ(DumpVideoFrames(video, (dir.Path() / "no/such/folder.raw").string()), -1);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

// The options of a command-line decoder: the summary once at the close, the
// progress after every frame, decoding without converting, post-processing
// only on a player opened for it.
TEST(VideoPlayerTools, OptionsPrintTheSummarySkipConversionAndGatePostProcessing)
{
    const std::string video = Fixture("steps.webm").string();
    std::vector<uint8_t> pixels(kStepsFrameBytes, 7);
    testing::internal::CaptureStderr();
    auto player = CreateVideoPlayer(video, kPlayerSummary | kPlayerNoConvert);
    while (DecodeWithPlayer(player.get(), pixels.data(), kStepsWidth * 4) == 1) {
    }
    CloseVideoPlayer(player);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("12 decoded frames/0 showed frames in ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_EQ(pixels, std::vector<uint8_t>(kStepsFrameBytes, 7));

    testing::internal::CaptureStderr();
    player = CreateVideoPlayer(video, kPlayerProgress);
    DecodeWithPlayer(player.get(), pixels.data(), kStepsWidth * 4);
    DecodeWithPlayer(player.get(), pixels.data(), kStepsWidth * 4);
    CloseVideoPlayer(player);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("1 decoded frames/1 showed frames in "), std::string::npos) << err;
    EXPECT_NE(err.find("\r2 decoded frames/2 showed frames in "), std::string::npos) << err;

    testing::internal::CaptureStderr();
    player = CreateVideoPlayer(video);
    EXPECT_FALSE(SetVideoPostProcessing(*player, VP8_DEBLOCK, 1, 0));
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    player = CreateVideoPlayer(video, kPlayerPostProc);
    if (vpx_codec_get_caps(vpx_codec_vp8_dx()) & VPX_CODEC_CAP_POSTPROC) {
        EXPECT_TRUE(SetVideoPostProcessing(*player, VP8_DEBLOCK | VP8_DEMACROBLOCK, 2, 0));
        EXPECT_EQ(DecodeWithPlayer(player.get(), pixels.data(), kStepsWidth * 4), 1);
    }
}
