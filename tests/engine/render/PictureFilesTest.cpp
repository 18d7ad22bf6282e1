/*
 * Checks how picture files are measured and decoded, on files put together byte by byte. The size
 * tests write each byte string to a temporary file and hand the open file to a size reader, while
 * the decode tests pass the bytes straight to DecodePicture. Sound PNGs come from the lodepng
 * encoder, whose own decoder gives the reference pixels. Damaged ones are written by hand or made
 * by editing a sound PNG and renewing its checksums.
 */
#include <gtest/gtest.h>

#include <lodepng.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/PictureFiles.h"
#include "tests/support/TestSupport.h"

namespace {

TVec2 SizeOf(const std::string& bytes, TVec2 (*reader)(std::FILE*))
{
    TTempDir dir;
    // Binary mode matters: the PNG signature holds line ends and 0x1A, which a text-mode read may
    // alter or take as the end of the file on some platforms.
    std::FILE* f = std::fopen(dir.Write("x", bytes).c_str(), "rb");
    TVec2 size = reader(f);
    std::fclose(f);
    return size;
}

std::string Png(const std::string& afterSignature) { return std::string("\x89PNG\r\n\x1a\n", 8) + afterSignature; }

std::string Jpeg(const std::string& segments) { return std::string("\xFF\xD8", 2) + segments; }

// A w × h picture of four colours (so that a palette holds it) stored in the
// given colour type, bit depth and interlacing.
std::vector<uint8_t> EncodePng(unsigned w, unsigned h, LodePNGColorType type, unsigned depth, bool interlaced)
{
    static const uint8_t kColours[4][4] = {{200, 40, 10, 255}, {0, 0, 0, 0}, {30, 160, 220, 128}, {90, 90, 90, 255}};
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (size_t i = 0; i < size_t(w) * h; ++i)
        std::memcpy(&rgba[i * 4], kColours[(i * 7 + i / w) % 4], 4);
    LodePNGState state;
    lodepng_state_init(&state);
    // Left on, this lets the encoder choose a smaller colour type or depth, and the stored form
    // asked for would go untested.
    state.encoder.auto_convert = 0;
    state.info_png.color.colortype = type;
    state.info_png.color.bitdepth = depth;
    state.info_png.interlace_method = interlaced ? 1 : 0;
    if (type == LCT_PALETTE)
        for (const uint8_t* c : kColours)
            lodepng_palette_add(&state.info_png.color, c[0], c[1], c[2], c[3]);
    unsigned char* png = nullptr;
    size_t size = 0;
    EXPECT_EQ(lodepng_encode(&png, &size, rgba.data(), w, h, &state), 0u);
    lodepng_state_cleanup(&state);
    std::vector<uint8_t> out(png, png + size);
    std::free(png);
    return out;
}

}  // namespace

// Sizes are big-endian: 0x012C is 300 and 0xC8 is 200. The strings carry explicit lengths because
// a plain literal would stop at its first zero byte. The first case ends right after the height,
// so the size has to come out without the rest of the header.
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

// A segment's length counts its own two bytes but not the marker: dht says 5 and takes 7 bytes in
// all, and a length of 1 is impossible. In sof the height 0x40 stands before the width 0x80.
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
    // The header fields are sound (4 × 4 at 8 bits), but text stands where the checksum and the
    // image data belong.
    const std::string damaged = Png(std::string("\0\0\0\x0dIHDR\0\0\0\x04\0\0\0\x04\x08\x06\0\0\0garbage", 28));
    SPicture picture;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(DecodePicture(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size(), "bad.png",
                               picture));
    EXPECT_FALSE(DecodePicture(reinterpret_cast<const uint8_t*>("\xFF\xD8\xFF"), 3, "bad.jpg", picture));
    // One capture spans both calls, so the exact comparison proves one line per failure and
    // nothing else on stderr.
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "render: cannot decode picture: bad.png\nrender: cannot decode picture: bad.jpg\n");
    EXPECT_EQ(picture.width, 0);
}

// The reference is the library's decode and not the input colours, because some forms lose
// information, such as 1-bit grey. Odd widths make rows end inside a byte: 31 pixels at 2 bits are
// 62 bits.
TEST(PictureFiles, PngOfEveryStoredFormDecodesAsTheLibraryAloneDecodesIt)
{
    struct Case {
        unsigned w, h;
        LodePNGColorType type;
        unsigned depth;
        bool interlaced;
    } cases[] = {
        {300, 200, LCT_RGBA, 8, false}, {13, 7, LCT_RGB, 8, false},     {31, 9, LCT_PALETTE, 2, false},
        {13, 7, LCT_GREY, 1, false},    {5, 3, LCT_RGBA, 16, false},     {13, 7, LCT_RGBA, 8, true},
        {1, 1, LCT_RGB, 8, true},       {3, 17, LCT_PALETTE, 4, true},   {40, 33, LCT_GREY_ALPHA, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " type " << c.type << " depth " << c.depth
                                        << (c.interlaced ? " interlaced" : ""));
        const std::vector<uint8_t> png = EncodePng(c.w, c.h, c.type, c.depth, c.interlaced);
        unsigned char* reference = nullptr;
        unsigned w = 0, h = 0;
        ASSERT_EQ(lodepng_decode32(&reference, &w, &h, png.data(), png.size()), 0u);
        SPicture picture;
        EXPECT_TRUE(DecodePicture(png.data(), png.size(), "p.png", picture));
        EXPECT_EQ(picture.width, int(c.w));
        EXPECT_EQ(picture.height, int(c.h));
        EXPECT_TRUE(picture.Data() && std::memcmp(picture.Data(), reference, size_t(w) * h * 4) == 0);
        std::free(reference);
    }
}

TEST(PictureFiles, PngWhoseImageDataIsNotTheSizeItsHeaderSaysFails)
{
    const std::vector<uint8_t> good = EncodePng(32, 32, LCT_RGBA, 8, false);
    struct Case {
        uint32_t height;   // written over the header's
        size_t cut;        // bytes of image data dropped from the end
    } cases[] = {{16, 0}, {64, 0}, {32, 40}, {0x7FFFFFFF, 0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> png = good;
        // The height starts at byte 20, after 8 bytes of signature, 4 of chunk length, 4 of name
        // and 4 of width. The highest byte goes first, so 64 becomes 0, 0, 0, 64.
        for (int i = 0; i < 4; ++i)
            png[20 + i] = uint8_t(c.height >> (24 - 8 * i));
        // With a fresh checksum the header is valid in itself, which leaves the mismatch with the
        // image data as the reason to fail.
        lodepng_chunk_generate_crc(&png[8]);
        if (c.cut) {
            // The image data chunk follows the header; its length shrinks and its CRC is made anew.
            uint8_t* idat = &png[33];
            // Rewriting the low two length bytes is enough: the raw picture is only 32 × (1 + 32 ×
            // 4) = 4128 bytes, so the upper two are zero.
            unsigned length = lodepng_chunk_length(idat) - unsigned(c.cut);
            idat[2] = uint8_t(length >> 8);
            idat[3] = uint8_t(length);
            // The old checksum slides up behind the shortened data and is then overwritten.
            // Erasing moves only what lies behind the cut, so idat stays valid.
            png.erase(png.begin() + 33 + 8 + length, png.begin() + 33 + 8 + length + c.cut);
            lodepng_chunk_generate_crc(idat);
        }
        SPicture picture;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(DecodePicture(png.data(), png.size(), "sized.png", picture)) << c.height << " " << c.cut;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "render: cannot decode picture: sized.png\n");
    }
}
