/*
 * Checks the BFT font format by writing fonts to memory, reading them back and damaging the bytes
 * on purpose. An image starts with a 32-bit payload length that leaves out its own four bytes,
 * followed by the page count and the pages. Reading must reproduce what was written, stop at the
 * stated length, and refuse an image whose lengths or counts do not fit.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/text/BftFormat.h"
#include "tests/engine/text/TextTestFonts.h"

TEST(BftFormat, WrittenFontReadsBackEqual)
{
    SBftFile font = MakeUniformFont({20, 30}, 7);
    font.pages[1].glyphs[3].vTop = 0.25f;
    std::vector<uint8_t> bytes;
    WriteBft(bytes, font);

    uint32_t payload = 0;
    std::memcpy(&payload, bytes.data(), 4);
    EXPECT_EQ(payload, bytes.size() - 4);

    SBftFile back;
    ASSERT_TRUE(ReadBft(bytes.data(), bytes.size(), back));
    ASSERT_EQ(back.pages.size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
        EXPECT_EQ(back.pages[p].id, font.pages[p].id);
        EXPECT_EQ(back.pages[p].textureName, font.pages[p].textureName);
        EXPECT_EQ(back.pages[p].lineHeight, font.pages[p].lineHeight);
        // The sizes must match before the loop, which indexes both glyph lists with the same
        // number.
        ASSERT_EQ(back.pages[p].glyphs.size(), font.pages[p].glyphs.size());
        for (size_t g = 0; g < font.pages[p].glyphs.size(); ++g) {
            const SBftGlyph& a = font.pages[p].glyphs[g];
            const SBftGlyph& b = back.pages[p].glyphs[g];
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "page " << p << " glyph " << g;
        }
    }
}

TEST(BftFormat, GlyphRecordsAreTwentyBytesAfterTheHeader)
{
    SBftFile font;
    font.pages.push_back({12, "a", 14, {{65, 9, 0.5f, 0.75f, 0.0f, 1.0f}}});
    std::vector<uint8_t> bytes;
    WriteBft(bytes, font);
    // length, count, id, "a" (2 + 2 bytes), glyph count, line height, one glyph
    ASSERT_EQ(bytes.size(), 4u + 4 + 4 + 4 + 4 + 2 + 20);
    // Compared from byte 8, just after length and page count: id 12, name length 2 counting the
    // terminating zero, 'a' and 0, glyph count 1, line height 14, then code 65 and advance 9.
    // Numbers are stored low byte first.
    const std::vector<uint8_t> head = {12, 0, 0, 0, 2, 0, 'a', 0, 1, 0, 0, 0, 14, 0, 65, 0, 9, 0};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin() + 8));
}

TEST(BftFormat, DamagedImagesAreRefusedWithoutReadingPastTheEnd)
{
    // One intact image serves as the base, and the helpers patch a copy, so each case differs from
    // it in a single place. Glyph count sits at 8 + 4 + 2 + 7 = 21, after the id, the name length
    // and a seven-byte name.
    const std::vector<uint8_t> good = MakeUniformFontBytes({20});
    auto withU32 = [&](size_t offset, uint32_t value) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    auto withU16 = [&](size_t offset, uint16_t value) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + offset, &value, 2);
        return b;
    };
    struct SCase {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"shorter than the length", {1, 0, 0}},
        {"length only", {0, 0, 0, 0}},
        {"length beyond the file", withU32(0, static_cast<uint32_t>(good.size()))},
        {"cut inside a glyph", std::vector<uint8_t>(good.begin(), good.end() - 7)},
        {"page count beyond the file", withU32(4, 0x40000000u)},
        {"glyph count beyond the file", withU32(8 + 4 + 2 + 7, 0xFFFFFFF0u)},
        {"texture name beyond the file", withU16(12, 0xFFFF)},
        {"zero-length texture name", withU16(12, 0)},
    };
    for (const SCase& c : cases) {
        // An exact-size heap copy lets the address sanitizer catch any overrun.
        std::vector<uint8_t> exact(c.bytes);
        exact.shrink_to_fit();
        SBftFile out;
        // Starting with three pages shows that a failed read clears the output and does not merely
        // leave it alone.
        out.pages.resize(3);
        EXPECT_FALSE(ReadBft(exact.data(), exact.size(), out)) << c.what;
        EXPECT_TRUE(out.pages.empty()) << c.what;
    }
}

TEST(BftFormat, BytesAfterThePayloadAreIgnored)
{
    std::vector<uint8_t> bytes = MakeUniformFontBytes({20});
    bytes.insert(bytes.end(), {1, 2, 3});
    SBftFile out;
    ASSERT_TRUE(ReadBft(bytes.data(), bytes.size(), out));
    EXPECT_EQ(out.pages.size(), 1u);
}
