#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/render/PictureFiles.h"
#include "tests/support/TestSupport.h"

namespace {

TVec2 SizeOf(const std::string& bytes, TVec2 (*reader)(std::FILE*))
{
    TTempDir dir;
    std::FILE* f = std::fopen(dir.Write("x", bytes).c_str(), "rb");
    TVec2 size = reader(f);
    std::fclose(f);
    return size;
}

std::string Png(const std::string& afterSignature) { return std::string("\x89PNG\r\n\x1a\n", 8) + afterSignature; }

std::string Jpeg(const std::string& segments) { return std::string("\xFF\xD8", 2) + segments; }

}  // namespace

TEST(PictureFiles, PngSizeComesFromTheHeaderAndDamagedFilesGiveZero)
{
    struct Case {
        std::string bytes;
        float w, h;
    } cases[] = {
        {Png(std::string("\0\0\0\x0dIHDR\0\0\x01\x2c\0\0\0\xc8", 16)), 300, 200},
        {Png(std::string("IHxIHDR\0\0\0\x05\0\0\0\x03", 15)), 5, 3},  // restarts after a wrong byte
        // A wrong byte is not itself tested as the start of the name.
        {Png(std::string("IHIHDR\0\0\0\x05\0\0\0\x03", 14)), 0, 0},
        {Png(std::string("\0\0\0\x0dIHD", 7)), 0, 0},                 // ends inside the name
        {Png(std::string("\0\0\0\x0dIHDR\0\0\x01", 11)), 0, 0},       // ends inside the width
        {Png(std::string(5000, 'x')), 0, 0},                          // no header at all
        {std::string("\x89PN", 3), 0, 0},
    };
    for (const Case& c : cases) {
        TVec2 size = SizeOf(c.bytes, ReadPngSize);
        EXPECT_EQ(size.x, c.w);
        EXPECT_EQ(size.y, c.h);
    }
}

TEST(PictureFiles, JpegSizeSkipsOtherSegmentsAndStopsAtScanOrEnd)
{
    const std::string dht("\xFF\xC4\0\x05\x01\x02\x03", 7);
    const std::string sof("\xFF\xC0\0\x0b\x08\0\x40\0\x80\x03\x01\x22\0", 13);  // 128 × 64
    struct Case {
        std::string bytes;
        float w, h;
    } cases[] = {
        {Jpeg(sof), 128, 64},
        {Jpeg(dht + sof), 128, 64},
        {Jpeg(dht + std::string("\xFF\xDA\0\x04\0\0", 6) + sof), 0, 0},  // scan before frame
        {Jpeg(std::string("\xFF\xE0\x10\0", 4)), 0, 0},                  // segment runs past the end
        {Jpeg(std::string("\xFF\xE0\0\x01", 4) + sof), 0, 0},            // length below 2
        {Jpeg(std::string("\xFF\xC0\0\x0b\x08\0", 6)), 0, 0},            // frame header cut short
        {std::string("\x89PNG", 4), 0, 0},
    };
    for (const Case& c : cases) {
        TVec2 size = SizeOf(c.bytes, ReadJpegSize);
        EXPECT_EQ(size.x, c.w);
        EXPECT_EQ(size.y, c.h);
    }
}

TEST(PictureFiles, UndecodablePictureFailsWithOneMessage)
{
    const std::string damaged = Png(std::string("\0\0\0\x0dIHDR\0\0\0\x04\0\0\0\x04\x08\x06\0\0\0garbage", 28));
    SPicture picture;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(DecodePicture(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size(), "bad.png",
                               picture));
    EXPECT_FALSE(DecodePicture(reinterpret_cast<const uint8_t*>("\xFF\xD8\xFF"), 3, "bad.jpg", picture));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "render: cannot decode picture: bad.png\nrender: cannot decode picture: bad.jpg\n");
    EXPECT_EQ(picture.width, 0);
}
