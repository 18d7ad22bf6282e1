/*
 * Writes small animated PNGs with WriteApng and reads them back with ReadApng, comparing pixels,
 * rectangles and delays, which are given as a fraction of a second and come back in milliseconds.
 * Solid and Frame build the input; a frame only points to its pixels, so their vector has to live
 * until WriteApng has run. For the rejection cases a good file is damaged at positions that
 * FindChunk looks up.
 */
#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstring>

#include "engine/render/ApngFormat.h"

namespace {

// A w × h picture of one RGBA colour.
std::vector<uint8_t> Solid(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    // Widened before multiplying, so the product is not cut to 32 bits.
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r; px[i + 1] = g; px[i + 2] = b; px[i + 3] = a;
    }
    return px;
}

// The default delay of 100/1000 is a tenth of a second. The pixels are borrowed from px, which
// therefore must not be a temporary.
SApngWriteFrame Frame(const std::vector<uint8_t>& px, uint32_t w, uint32_t h, uint32_t x = 0, uint32_t y = 0,
                      uint16_t num = 100, uint16_t den = 1000)
{
    SApngWriteFrame f;
    f.rgba = px.data();
    f.width = w; f.height = h; f.x = x; f.y = y;
    f.delayNum = num; f.delayDen = den;
    return f;
}

// Offset of the first chunk of the given type, or 0.
size_t FindChunk(const std::vector<uint8_t>& file, const char* type)
{
    // Chunks start behind the 8-byte signature, so 0 is free to mean "not found". Each takes 12 +
    // len bytes: length, type, data and checksum. The loop condition keeps the length and type
    // reads inside the file.
    for (size_t pos = 8; pos + 12 <= file.size();) {
        uint32_t len = (file[pos] << 24) | (file[pos + 1] << 16) | (file[pos + 2] << 8) | file[pos + 3];
        if (std::memcmp(&file[pos + 4], type, 4) == 0)
            return pos;
        pos += 12 + len;
    }
    return 0;
}

}   // namespace

TEST(ApngFormat, WrittenFramesReadBackWithRectanglesAndDelays)
{
    auto a = Solid(6, 4, 255, 0, 0);
    std::vector<uint8_t> b(2 * 3 * 4);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = uint8_t(i * 7);   // distinct bytes catch row or channel mix-ups
    auto c = Solid(6, 4, 0, 0, 255, 128);
    std::vector<uint8_t> file;
    // The delays 1/4, 50/100 and 1/0 are expected as 250, 500 and 0. The second frame covers
    // columns 3 to 4 and rows 1 to 3, so it needs no clipping.
    ASSERT_TRUE(WriteApng(file, 6, 4, {Frame(a, 6, 4, 0, 0, 1, 4), Frame(b, 2, 3, 3, 1, 50, 100), Frame(c, 6, 4, 0, 0, 1, 0)}, 2));

    SApngImage image;
    ASSERT_TRUE(ReadApng(file.data(), file.size(), image));
    EXPECT_EQ(image.width, 6u);
    EXPECT_EQ(image.height, 4u);
    EXPECT_EQ(image.plays, 2u);
    ASSERT_EQ(image.frames.size(), 3u);
    EXPECT_EQ(image.frames[0].pixels, a);
    EXPECT_EQ(image.frames[0].delay, 250);
    const TApngFrame& f1 = image.frames[1];
    EXPECT_EQ(f1.pixels, b);
    EXPECT_EQ(f1.x, 3u);
    EXPECT_EQ(f1.y, 1u);
    EXPECT_EQ(f1.width, 2u);
    EXPECT_EQ(f1.height, 3u);
    EXPECT_EQ(f1.delay, 500);
    EXPECT_EQ(image.frames[2].pixels, c);
    EXPECT_EQ(image.frames[2].delay, 0);   // denominator 0
}

TEST(ApngFormat, DelayBeyondSixteenBitsIsClamped)
{
    auto a = Solid(2, 2, 1, 2, 3);
    std::vector<uint8_t> file;
    // 65535 seconds are 65,535,000 ms, far above 32767, the largest signed 16-bit value.
    ASSERT_TRUE(WriteApng(file, 2, 2, {Frame(a, 2, 2, 0, 0, 65535, 1)}));
    SApngImage image;
    ASSERT_TRUE(ReadApng(file.data(), file.size(), image));
    EXPECT_EQ(image.frames[0].delay, 32767);
}

TEST(ApngFormat, FrameRectangleIsClippedToCanvas)
{
    auto a = Solid(5, 5, 0, 0, 0);
    std::vector<uint8_t> b(4 * 4 * 4);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = uint8_t(i);
    auto c = Solid(2, 2, 9, 9, 9);
    std::vector<uint8_t> file;
    // On the 5 × 5 canvas the 4 × 4 frame at (3, 2) keeps 5 - 3 = 2 columns and 5 - 2 = 3 rows;
    // the last frame starts at column 7, beyond the edge.
    ASSERT_TRUE(WriteApng(file, 5, 5, {Frame(a, 5, 5), Frame(b, 4, 4, 3, 2), Frame(c, 2, 2, 7, 1)}));
    SApngImage image;
    ASSERT_TRUE(ReadApng(file.data(), file.size(), image));
    ASSERT_EQ(image.frames.size(), 3u);
    const TApngFrame& f = image.frames[1];
    EXPECT_EQ(f.width, 2u);
    EXPECT_EQ(f.height, 3u);
    ASSERT_EQ(f.pixels.size(), 2u * 3 * 4);
    // A clipped row is 2 × 4 = 8 bytes, a source row 4 × 4 = 16. The strides differ, so copying
    // the pixels in one run would shift every row after the first.
    for (uint32_t row = 0; row < 3; ++row)
        EXPECT_EQ(0, std::memcmp(&f.pixels[row * 8], &b[row * 16], 8)) << "row " << row;
    // Wholly outside: keeps its place in the order, with nothing to copy.
    EXPECT_EQ(image.frames[2].width, 0u);
    EXPECT_TRUE(image.frames[2].pixels.empty());
}

TEST(ApngFormat, PlainPngIsOneFrame)
{
    auto a = Solid(3, 2, 10, 20, 30);
    std::vector<uint8_t> png;
    ASSERT_EQ(lodepng::encode(png, a, 3, 2), 0u);   // may pick a palette: the shared chunks must follow
    SApngImage image;
    ASSERT_TRUE(ReadApng(png.data(), png.size(), image));
    ASSERT_EQ(image.frames.size(), 1u);
    EXPECT_EQ(image.frames[0].pixels, a);
}

TEST(ApngFormat, BrokenFilesAreRejected)
{
    auto a = Solid(4, 4, 1, 1, 1);
    auto b = Solid(2, 2, 2, 2, 2);
    std::vector<uint8_t> good;
    ASSERT_TRUE(WriteApng(good, 4, 4, {Frame(a, 4, 4), Frame(b, 2, 2, 1, 1)}));
    size_t idat = FindChunk(good, "IDAT");
    size_t fdat = FindChunk(good, "fdAT");
    ASSERT_NE(idat, 0u);
    ASSERT_NE(fdat, 0u);

    struct SCase {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<SCase> cases;
    cases.push_back({"empty", {}});
    auto sig = good; sig[1] = 'Q';
    cases.push_back({"signature", sig});
    // Ends two bytes into the data of fdAT, behind its 8 bytes of length and type.
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + fdat + 10)});
    auto len = good; len[idat] = 0x7F;   // a length far past the end
    cases.push_back({"length", len});
    auto crc = good; crc[idat + 9] ^= 0xFF;   // data changed under its checksum
    cases.push_back({"checksum", crc});
    auto noControl = good;   // the second frame's control renamed: its data has no frame
    // An fcTL chunk has 26 data bytes, 12 + 26 = 38 in all, and stands right before fdAT; 4 more
    // bytes lead to its type.
    noControl[fdat - 38 + 4] = 'x';
    cases.push_back({"fdAT without fcTL", noControl});
    auto header = good; header[8 + 4] = 'i';
    cases.push_back({"no header", header});
    for (const SCase& c : cases) {
        SApngImage image;
        EXPECT_FALSE(ReadApng(c.bytes.data(), c.bytes.size(), image)) << c.name;
        // Also where the first frame is whole, as in the truncated file, a failed read hands out
        // no frames.
        EXPECT_TRUE(image.frames.empty()) << c.name;
    }
}

TEST(ApngFormat, WriterRefusesFirstFrameSmallerThanCanvas)
{
    auto a = Solid(2, 2, 0, 0, 0);
    std::vector<uint8_t> file;
    // The first frame is stored as the PNG's ordinary image data, which must fill the canvas; 2 ×
    // 2 pixels cannot fill 4 × 4, and an empty list has no first frame.
    EXPECT_FALSE(WriteApng(file, 4, 4, {Frame(a, 2, 2)}));
    EXPECT_FALSE(WriteApng(file, 4, 4, {}));
}
