/*
 * Checks the video player from its colour arithmetic up to whole files: I420 to BGRA conversion on
 * fixed and random pictures, then opening, decoding and closing WebM and raw streams. Most tests
 * open through Open, which initialises the player first, then call DecodeVideoFrame, which answers
 * 1 for a frame and 0 at the end or on an error. The outcome is read from the pixels, the player's
 * fields and the captured standard error. Damaged inputs are built from the steps fixtures or from
 * literal size fields and written to a temporary directory. Several messages are compared word for
 * word, so rewording one in the player fails here.
 */
#include <gtest/gtest.h>
#include <vpx/vpx_image.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/ui/VideoFixtures.h"
#include "ui/video/TVideoPlayer.h"

using namespace video_fixtures;

namespace {
// A 2 x 2 I420 picture of one luma and one chroma pair, converted into a
// w × h destination (4-byte pixels, packed rows); the first pixel's B, G, R, A.
std::vector<int> ConvertFlat(int y, int u, int v)
{
    // Plane order in memory: four luma bytes, then one U and one V, so all four pixels share the
    // same chroma pair.
    uint8_t planes[6] = {uint8_t(y), uint8_t(y), uint8_t(y), uint8_t(y), uint8_t(u), uint8_t(v)};
    vpx_image_t image;
    // Alignment 1 keeps the rows packed, which puts the planes at offsets 0, 4 and 5 of the array.
    // The image only points into planes, so the array has to live until the conversion is done.
    vpx_img_wrap(&image, VPX_IMG_FMT_I420, 2, 2, 1, planes);
    uint8_t out[16] = {};
    ConvertI420ToBgra(image, out, 8, 2, 2);
    return {out[0], out[1], out[2], out[3]};
}

// Opens a file into a fresh player; the open result.
int Open(TVideoPlayer& player, const std::filesystem::path& path, int& w, int& h)
{
    // Options belong between these two calls, so a test that sets them makes both calls itself.
    InitVideoPlayer(player);
    return OpenVideoFile(player, path.string(), w, h);
}
} // namespace

TEST(TVideoPlayer, ConversionFollowsTheIntegerTable)
{
    // Chroma counts as its distance from 128, so 128 leaves a grey unchanged. Green in the blue
    // row is 255 − ((43 × 127) >> 7) = 255 − 42 = 213, and in the last row 100 − ((43 × −128) >>
    // 7) = 100 + 43 = 143.
    struct Case {
        int y, u, v;
        std::vector<int> bgra;
    } cases[] = {
        {128, 128, 128, {128, 128, 128, 255}},
        // Red (175 × 127) >> 7 = 173; green −((89 × 127) >> 7) = −88, clamped.
        {0, 128, 255, {0, 0, 173, 255}},
        // Blue 255 + ((222 × 127) >> 7) clamps high; no studio-swing offset on luma.
        {255, 255, 128, {255, 213, 255, 255}},
        {16, 128, 128, {16, 16, 16, 255}},
        // Arithmetic shift of a negative product: (222 × −128) >> 7 = −222.
        {100, 0, 128, {0, 143, 100, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertFlat(c.y, c.u, c.v), c.bgra) << c.y << " " << c.u << " " << c.v;
}

TEST(TVideoPlayer, EveryPixelOfAPictureFollowsTheTableWhateverItsColumn)
{
    // Odd width: whole blocks of sixteen pixels and a tail of three.
    const int w = 35, h = 5;
    vpx_image_t* image = vpx_img_alloc(nullptr, VPX_IMG_FMT_I420, w, h, 1);
    ASSERT_NE(image, nullptr);
    // A fixed seed gives the same picture on each run, so a failing pixel can be reproduced.
    std::mt19937 random(7);
    auto fill = [&](int plane, int pw, int ph) {
        for (int r = 0; r < ph; ++r)
            for (int c = 0; c < pw; ++c)
                image->planes[plane][r * image->stride[plane] + c] = static_cast<uint8_t>(random());
    };
    fill(VPX_PLANE_Y, w, h);
    // Chroma planes round up: 35 x 5 luma needs 18 x 3 chroma, because the last column, 34, reads
    // chroma column 17 and the last row, 4, reads chroma row 2.
    fill(VPX_PLANE_U, (w + 1) / 2, (h + 1) / 2);
    fill(VPX_PLANE_V, (w + 1) / 2, (h + 1) / 2);
    // Twelve spare bytes per row make the pitch 152 instead of 140, so code that takes rows for
    // packed lands on the wrong pixels.
    const int pitch = w * 4 + 12;
    std::vector<uint8_t> out(static_cast<size_t>(pitch) * h, 0xEE);
    ConvertI420ToBgra(*image, out.data(), pitch, w, h);
    auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            int y = image->planes[VPX_PLANE_Y][r * image->stride[VPX_PLANE_Y] + c];
            int cb = image->planes[VPX_PLANE_U][(r / 2) * image->stride[VPX_PLANE_U] + c / 2] - 128;
            int cr = image->planes[VPX_PLANE_V][(r / 2) * image->stride[VPX_PLANE_V] + c / 2] - 128;
            const uint8_t* p = &out[r * pitch + c * 4];
            ASSERT_EQ(p[0], clamp(y + ((222 * cb) >> 7))) << r << "," << c;
            // Both products are summed before the single shift; shifting each alone can differ by
            // one. With cb = 2 and cr = 1, (86 + 89) >> 7 is 1, while 86 >> 7 and 89 >> 7 are both
            // 0.
            ASSERT_EQ(p[1], clamp(y - ((43 * cb + 89 * cr) >> 7))) << r << "," << c;
            ASSERT_EQ(p[2], clamp(y + ((175 * cr) >> 7))) << r << "," << c;
            ASSERT_EQ(p[3], 255);
        }
    // The padding after each row stays untouched.
    EXPECT_EQ(out[w * 4], 0xEE);
    vpx_img_free(image);
}

TEST(TVideoPlayer, WebMFramesDecodeInOrderThenEndWithoutAMessage)
{
    TVideoPlayer player;
    int w = 0, h = 0;
    ASSERT_EQ(Open(player, Fixture("steps.webm"), w, h), kVideoOpenOk);
    EXPECT_EQ(player.kind, kVideoWebM);
    EXPECT_EQ(w, kStepsWidth);
    EXPECT_EQ(h, kStepsHeight);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    testing::internal::CaptureStderr();
    for (int i = 0; i < kStepsFrames; ++i) {
        ASSERT_EQ(DecodeVideoFrame(player, pixels.data(), w * 4), 1) << i;
        EXPECT_EQ(pixels[0], StepLuma(i));
        // The red byte of the last pixel. Together with the blue byte of the first it shows that
        // the grey reaches both ends of the buffer.
        EXPECT_EQ(pixels[(pixels.size() - 4) + 2], StepLuma(i));
        EXPECT_EQ(pixels[3], 255);
    }
    EXPECT_EQ(DecodeVideoFrame(player, pixels.data(), w * 4), 0);
    // Asked a second time, because the end has to be a lasting state and not a one-time answer.
    EXPECT_EQ(DecodeVideoFrame(player, pixels.data(), w * 4), 0);
    CloseVideoFile(player);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Read after the close, so CloseVideoFile must leave the frame count in place.
    EXPECT_EQ(player.decodedFrames, kStepsFrames);
}

TEST(TVideoPlayer, FrameLargerThanItsTrackHeaderIsCutToTheHeader)
{
    TVideoPlayer player;
    int w = 0, h = 0;
    ASSERT_EQ(Open(player, Fixture("steps_small_header.webm"), w, h), kVideoOpenOk);
    ASSERT_EQ(w, 32);
    ASSERT_EQ(h, 24);
    // Exactly the header's size: a write beyond it is a heap overflow.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    ASSERT_EQ(DecodeVideoFrame(player, pixels.data(), w * 4), 1);
    // The blue byte of pixel (31, 23), the last one inside the 3072-byte buffer.
    EXPECT_EQ(pixels[pixels.size() - 4], StepLuma(0));
}

TEST(TVideoPlayer, RawFirstSizeOf0x50000WarnsOnceAndStillDecodes)
{
    TTempDir dir;
    auto path = dir.Write("big.vp8", RawSteps(0x50000));
    TVideoPlayer player;
    // Odd non-zero values, so that an open which writes zeros or a real size can be told from one
    // that leaves them alone.
    int w = 7, h = 9;
    testing::internal::CaptureStderr();
    ASSERT_EQ(Open(player, path, w, h), kVideoOpenOk);
    EXPECT_EQ(player.kind, kVideoRaw);
    std::vector<uint8_t> pixels(kStepsWidth * kStepsHeight * 4);
    EXPECT_EQ(DecodeVideoFrame(player, pixels.data(), kStepsWidth * 4), 1);
    EXPECT_EQ(DecodeVideoFrame(player, pixels.data(), kStepsWidth * 4), 1);
    std::string err = testing::internal::GetCapturedStderr();
    // 327680 is 0x50000 in decimal. Two frames are decoded before the count, so a warning repeated
    // for the second frame would show.
    EXPECT_EQ(Count(err, "Warning: Read invalid frame size (327680) - not a raw file?"), 1) << err;
    EXPECT_EQ(player.decodedFrames, 2);
    // A raw file reports no frame size: the caller's values stay.
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
}

TEST(TVideoPlayer, RawSizeBeyondTheLimitOrTheFileEndsTheStream)
{
    TTempDir dir;
    struct Case {
        const char* name;
        // Each raw frame starts with a four-byte little-endian size: 01 00 00 20 reads as
        // 0x20000001 = 536870913, and 10 00 00 00 promises 16 bytes where only 4 follow. The
        // explicit lengths in the literals matter, since a std::string built from a plain literal
        // stops at its first zero byte.
        std::string bytes;
        const char* message;
    } cases[] = {
        {"huge", std::string("\x01\x00\x00\x20", 4) + "abcd", "Error: Read invalid frame size (536870913)"},
        {"short", std::string("\x10\x00\x00\x00", 4) + "abcd", "Failed to read full frame"},
        // A size field cut by the end of the file is the end, silently.
        {"header", std::string("\x10\x00", 2), ""},
    };
    for (const Case& c : cases) {
        TVideoPlayer player;
        int w = 0, h = 0;
        testing::internal::CaptureStderr();
        // The open succeeds even for these files: a bad size comes to light only when the first
        // frame is read.
        ASSERT_EQ(Open(player, dir.Write(c.name, c.bytes), w, h), kVideoOpenOk);
        EXPECT_EQ(DecodeVideoFrame(player, nullptr, 0), 0) << c.name;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, c.message[0] ? std::string(c.message) + "\n" : "") << c.name;
    }
}

TEST(TVideoPlayer, DecodeErrorReleasesOnceAndAnswersZeroAfterwards)
{
    TTempDir dir;
    std::vector<std::string> frames = ReadIvfFrames(Fixture("steps.ivf"));
    // A key frame whose start code is wrong.
    std::string badSync = std::string("\x00\x02\x00\x11\x22\x33\x40\x00\x30\x00", 10);
    // A key frame declaring 16383 x 48: the decoder would allocate for it.
    std::string huge = frames[0];
    // Bytes 6 and 7 of a VP8 key frame hold the width in their low 14 bits, low byte first, so ff
    // 3f gives 0x3fff = 16383. The height in the next two bytes stays as it was.
    huge[6] = '\xff';
    huge[7] = '\x3f';
    struct Case {
        const char* name;
        std::string first;
        const char* message;
    } cases[] = {
        {"sync", badSync, "Failed to decode frame: "},
        {"huge", huge, "Failed to decode frame: frame size 16383 x 48 is larger than 4096 x 4096"},
    };
    for (const Case& c : cases) {
        frames[0] = c.first;
        TVideoPlayer player;
        int w = 0, h = 0;
        ASSERT_EQ(Open(player, dir.Write(c.name, RawVideo(frames)), w, h), kVideoOpenOk);
        testing::internal::CaptureStderr();
        EXPECT_EQ(DecodeVideoFrame(player, nullptr, 0), 0) << c.name;
        // The failing decode itself gives up the file and the decoder. The further decode and the
        // close below must then find nothing to release, or a second message would appear in the
        // captured text.
        EXPECT_EQ(player.file, nullptr);
        EXPECT_FALSE(player.decoderLive);
        EXPECT_TRUE(player.failed);
        EXPECT_EQ(DecodeVideoFrame(player, nullptr, 0), 0);
        CloseVideoFile(player);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Count(err, c.message), 1) << c.name << ": " << err;
        EXPECT_EQ(Count(err, "Failed to destroy decoder"), 0) << err;
    }
}

// A player opened quiet fails exactly as one that prints, without a line.
TEST(TVideoPlayer, QuietPlayerFailsAlikeWithoutPrinting)
{
    TTempDir dir;
    const std::vector<std::string> frames = ReadIvfFrames(Fixture("steps.ivf"));
    // The first key frame with a wrong start code, and declaring 16383 x 48.
    std::vector<std::string> badSync = frames, tooLarge = frames;
    badSync[0] = std::string("\x00\x02\x00\x11\x22\x33\x40\x00\x30\x00", 10);
    tooLarge[0][6] = '\xff';
    tooLarge[0][7] = '\x3f';
    struct SCase {
        const char* name;
        std::filesystem::path file;
    } cases[] = {
        {"vp9", Fixture("steps_vp9.webm")},
        {"sync", dir.Write("sync", RawVideo(badSync))},
        {"too large", dir.Write("large", RawVideo(tooLarge))},
        {"huge", dir.Write("huge", std::string("\x01\x00\x00\x20", 4) + "abcd")},
        {"short", dir.Write("short", std::string("\x10\x00\x00\x00", 4) + "abcd")},
        {"warn", dir.Write("warn", RawSteps(0x50000))},
    };
    for (const SCase& c : cases) {
        int opened[2] = {0, 0}, decoded[2] = {0, 0};
        std::string err[2];
        for (int quiet = 0; quiet < 2; ++quiet) {
            TVideoPlayer player;
            InitVideoPlayer(player);
            // Set after InitVideoPlayer and before the open, because the vp9 case already prints
            // while opening.
            player.options = quiet ? unsigned(kPlayerQuiet) : 0u;
            int w = 0, h = 0;
            testing::internal::CaptureStderr();
            opened[quiet] = OpenVideoFile(player, c.file.string(), w, h);
            // The pixels do not matter here, so no destination is given. The cap of 20 ends the
            // loop even if a player never reports its end.
            while (decoded[quiet] < 20 && DecodeVideoFrame(player, nullptr, 0) == 1)
                ++decoded[quiet];
            CloseVideoFile(player);
            err[quiet] = testing::internal::GetCapturedStderr();
        }
        EXPECT_EQ(opened[1], opened[0]) << c.name;
        EXPECT_EQ(decoded[1], decoded[0]) << c.name;
        // The printing run must say something in each case; otherwise the silence of the quiet run
        // would prove nothing.
        EXPECT_NE(err[0], "") << c.name;
        EXPECT_EQ(err[1], "") << c.name;
    }
}

TEST(TVideoPlayer, WebMWithoutVp8VideoIsRefusedWithoutEndingTheProcess)
{
    TVideoPlayer player;
    int w = 0, h = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Open(player, Fixture("steps_vp9.webm"), w, h), kVideoOpenNotVp8);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Not VP8 video, quitting.\n");
    EXPECT_EQ(player.file, nullptr);
    EXPECT_FALSE(player.decoderLive);
    // Decoding after a refused open is allowed and answers 0, so a caller need not guard against
    // it.
    EXPECT_EQ(DecodeVideoFrame(player, nullptr, 0), 0);
}

TEST(TVideoPlayer, MissingFileFailsWithoutAMessage)
{
    TVideoPlayer player;
    int w = 0, h = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Open(player, "/nonexistent/video.webm", w, h), kVideoOpenNoFile);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(TVideoPlayer, ProbeTellsWebMFromOtherFiles)
{
    TTempDir dir;
    std::string webm = ReadFileBytes(Fixture("steps.webm"));
    struct Case {
        const char* name;
        std::string bytes;
        EVideoProbe found;
    } cases[] = {
        {"webm", webm, EVideoProbe::kVp8},
        {"vp9", ReadFileBytes(Fixture("steps_vp9.webm")), EVideoProbe::kOtherCodec},
        {"raw", RawSteps(), EVideoProbe::kNotThisKind},
        {"empty", "", EVideoProbe::kNotThisKind},
        // Cut inside the track list: the parser never reaches a frame.
        {"cut", webm.substr(0, 60), EVideoProbe::kNotThisKind},
    };
    for (const Case& c : cases) {
        TVideoPlayer player;
        InitVideoPlayer(player);
        player.file = std::fopen(dir.Write(c.name, c.bytes).c_str(), "rb");
        // The probe is called without OpenVideoFile, so the test supplies the open file and its
        // size itself, and the size has to match the bytes written.
        player.fileSize = static_cast<int64_t>(c.bytes.size());
        EXPECT_EQ(ProbeWebM(player), c.found) << c.name;
        // A file that is not WebM is read again from its start as raw frames.
        if (c.found == EVideoProbe::kNotThisKind) {
            EXPECT_EQ(std::ftell(player.file), 0) << c.name;
        }
    }
}
