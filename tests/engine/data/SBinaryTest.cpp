/*
 * Checks a byte buffer that is written at its end and read from a separate position, and a group
 * of helpers that move typed values through a FILE*. Writing does not move the read position, so a
 * test can fill a buffer and read the values back in the same order without rewinding. Reads that
 * run short give a zero value and a message on stderr, which the tests capture and measure in
 * lines. Both halves store little-endian values but frame strings differently, so bytes from one
 * cannot be read as strings by the other.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data/SBinary.h"
#include "tests/support/TestSupport.h"

namespace {
std::vector<uint8_t> Bytes(const SBinary& b) { return std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetSize()); }

// Counts newline characters, so a message is counted only once its line is ended: "a\nb" gives 1.
int LineCount(const std::string& text)
{
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}
} // namespace

TEST(SBinary, StringsAreLengthPrefixedWithTheirNul)
{
    SBinary b;
    ASSERT_TRUE(b.WriteString(""));
    // The 16-bit length counts the NUL, so even an empty string has length 1 and takes three
    // bytes.
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0x01, 0x00, 0x00}));
    ASSERT_TRUE(b.WriteString("abc"));
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x04, 0x00, 0x61, 0x62, 0x63, 0x00}));
    // lastWrite points at the characters, past the length: 3 bytes of the first string plus 2 of
    // the second's length give offset 5, the 'a'.
    EXPECT_EQ(b.lastWrite, b.GetData() + 5);

    EXPECT_EQ(b.ReadString(), "");
    EXPECT_EQ(b.GetPosition(), 3u);
    EXPECT_EQ(b.ReadString(), "abc");
    EXPECT_TRUE(b.AtEnd());
    EXPECT_FALSE(b.Failed());
}

TEST(SBinary, FixedWidthValuesRoundTripLittleEndian)
{
    SBinary b;
    b.Write<uint8_t>(0xAB);
    b.Write<int16_t>(-2);
    b.Write<uint32_t>(0x01020304);
    b.Write<float>(1.5f);
    // Values are packed without padding: 1 byte and 2 bytes come first, so the 32-bit value fills
    // offsets 3 to 6, lowest byte first.
    EXPECT_EQ(b.GetData()[3], 0x04);
    EXPECT_EQ(b.GetData()[6], 0x01);
    EXPECT_EQ(b.Read<uint8_t>(), 0xAB);
    EXPECT_EQ(b.Read<int16_t>(), -2);
    EXPECT_EQ(b.Read<uint32_t>(), 0x01020304u);
    EXPECT_EQ(b.Read<float>(), 1.5f);
    EXPECT_TRUE(b.AtEnd());
}

TEST(SBinary, ReadsPastTheEndGiveZeroAndOneMessage)
{
    const uint8_t bytes[] = {0x05, 0x00, 'a', 'b', 0x07};
    SBinary b;
    b.Attach(bytes, sizeof bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(b.ReadString(), "");   // announces 5 bytes, 3 follow
    EXPECT_TRUE(b.AtEnd());
    // The failed string read has moved the position to the end, so the byte 0x07 is not handed out
    // as the start of another value. Four reads or skips fail on this buffer, but only the first
    // one prints.
    EXPECT_EQ(b.Read<uint32_t>(), 0u);
    EXPECT_EQ(b.Read<uint8_t>(), 0u);
    EXPECT_FALSE(b.Skip(1));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(b.Failed());
    EXPECT_EQ(LineCount(err), 1) << err;

    SBinary c;
    c.Attach(bytes + 2, 3);
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.Read<uint16_t>(), 'a' | ('b' << 8));
    EXPECT_EQ(c.Read<uint16_t>(), 0u);   // one byte left: no partial value
    EXPECT_EQ(LineCount(testing::internal::GetCapturedStderr()), 1);
}

TEST(SBinary, OverlongStringIsRefusedNotTruncated)
{
    SBinary b;
    testing::internal::CaptureStderr();
    // With its NUL this string needs length 65536, one more than 16 bits hold. At 65534 characters
    // the length is 65535, which fits, and the buffer grows to 2 + 65535 = 65537 bytes.
    EXPECT_FALSE(b.WriteString(std::string(65535, 'x')));
    EXPECT_EQ(LineCount(testing::internal::GetCapturedStderr()), 1);
    EXPECT_EQ(b.GetSize(), 0u);
    ASSERT_TRUE(b.WriteString(std::string(65534, 'y')));
    EXPECT_EQ(b.GetSize(), 65537u);
    EXPECT_EQ(b.ReadString(), std::string(65534, 'y'));
}

TEST(SBinary, SizePrefixedFileRoundTrips)
{
    TSandbox sandbox;
    SBinary out;
    out.WriteString("hello");
    out.Write<uint32_t>(42);
    ASSERT_TRUE(out.SaveToFile("block.bin"));

    SBinary in;
    ASSERT_TRUE(in.LoadFromFile("block.bin", true));
    EXPECT_EQ(Bytes(in), Bytes(out));
    EXPECT_EQ(in.GetPosition(), 0u);
    EXPECT_EQ(in.ReadString(), "hello");

    SBinary whole;
    // Without the flag the four size bytes are loaded as data too, which is why this buffer is 4
    // bytes larger than the one saved.
    ASSERT_TRUE(whole.LoadFromFile("block.bin", false));
    EXPECT_EQ(whole.GetSize(), out.GetSize() + 4);
}

TEST(SBinary, MissingFileLeavesTheBufferAsItWas)
{
    TSandbox sandbox;
    SBinary b;
    b.WriteString("kept");
    EXPECT_FALSE(b.LoadFromFile("absent.bin", true));
    // A failed open must not clear or rewind anything: the earlier string is still readable from
    // the start.
    EXPECT_EQ(b.ReadString(), "kept");
}

TEST(SBinary, ShortSizePrefixedFileKeepsTheBytesPresent)
{
    TSandbox sandbox;
    // The prefix announces 16 bytes and 3 follow. The load still succeeds with those 3, so a
    // caller learns of the cut from the message or the size, not from the return value.
    sandbox.Dir().Write("short.bin", std::string("\x10\x00\x00\x00" "abc", 7));
    SBinary b;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(b.LoadFromFile((sandbox.Dir().Path() / "short.bin").string(), true));
    EXPECT_EQ(LineCount(testing::internal::GetCapturedStderr()), 1);
    EXPECT_EQ(b.GetSize(), 3u);
}

TEST(SBinary, BorrowedBytesAreNeitherFreedNorGrown)
{
    uint8_t stackBytes[4] = {1, 2, 3, 4};
    {
        SBinary b;
        b.WriteString("owned");   // released by the Attach below (a leak would show under ASan)
        b.Attach(stackBytes, sizeof stackBytes);
        EXPECT_TRUE(b.IsAttached());
        testing::internal::CaptureStderr();
        // Borrowed memory has a fixed size, so the write is refused and the 4 bytes stay as they
        // were.
        EXPECT_FALSE(b.WriteBytes(1, "x"));
        EXPECT_EQ(LineCount(testing::internal::GetCapturedStderr()), 1);
        EXPECT_EQ(b.GetSize(), 4u);
    }   // freeing stack bytes here would abort under ASan
    EXPECT_EQ(stackBytes[0], 1);
}

TEST(SBinary, CloneIsAMallocedCopy)
{
    SBinary b;
    b.WriteString("abc");
    void* copy = nullptr;
    b.Clone(&copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::memcmp(copy, b.GetData(), b.GetSize()), 0);
    // The caller owns the copy and releases it with free, so it must not come from new[].
    std::free(copy);
}

TEST(TypedFile, StringsHaveAU32LengthAndNoNul)
{
    TSandbox sandbox;
    FILE* f = std::fopen("typed.bin", "wb");
    ASSERT_TRUE(f);
    WriteFileString(f, "ab");
    WriteFileInt(f, -7);
    WriteFileShort(f, 513);
    WriteFileByte(f, 9);
    WriteFileFloat(f, 2.25f);
    std::fclose(f);
    std::string bytes = ReadFileBytes("typed.bin");
    // The length here is 4 bytes wide and counts only the characters: "ab" is stored as 2 and no
    // NUL follows.
    EXPECT_EQ(bytes.substr(0, 6), std::string("\x02\x00\x00\x00" "ab", 6));

    f = std::fopen("typed.bin", "rb");
    EXPECT_EQ(ReadFileString(f), "ab");
    EXPECT_EQ(ReadFileInt(f), -7);
    EXPECT_EQ(ReadFileShort(f), 513);
    EXPECT_EQ(ReadFileByte(f), 9);
    EXPECT_EQ(ReadFileFloat(f), 2.25f);
    // At the end of the file every helper yields its zero value.
    EXPECT_EQ(ReadFileInt(f), 0);
    EXPECT_EQ(ReadFileString(f), "");
    std::fclose(f);
}

TEST(TypedFile, TruncatedValuesGiveZeroAndAMessage)
{
    TSandbox sandbox;
    sandbox.Dir().Write("cut.bin", std::string("\xff\xff\xff\x7f" "abc", 7));
    FILE* f = std::fopen((sandbox.Dir().Path() / "cut.bin").string().c_str(), "rb");
    ASSERT_TRUE(f);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadFileString(f), "");   // announces 2 GB: not allocated, not read
    EXPECT_EQ(LineCount(testing::internal::GetCapturedStderr()), 1);
    // The bytes "abc" are still in the file after the refused length, yet the next read gives 0
    // and not 'a': a refused string leaves nothing to be misread as later values.
    EXPECT_EQ(ReadFileByte(f), 0);
    std::fclose(f);

    sandbox.Dir().Write("half.bin", std::string("\x01\x02", 2));
    f = std::fopen((sandbox.Dir().Path() / "half.bin").string().c_str(), "rb");
    testing::internal::CaptureStderr();
    // Two of the four bytes exist; the result is 0 and not the partial value 0x0201.
    EXPECT_EQ(ReadFileInt(f), 0);
    EXPECT_EQ(LineCount(testing::internal::GetCapturedStderr()), 1);
    std::fclose(f);
}
