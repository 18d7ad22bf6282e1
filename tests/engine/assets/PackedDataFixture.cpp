/*
 * Builds the loose source tree, reads files back from it and packs it into archives, checking the
 * packer's counts on the way.
 */
#include "tests/engine/assets/PackedDataFixture.h"

#include <gtest/gtest.h>

#include "engine/assets/ArchiveWriter.h"

std::string TPackedDataFixture::Png(uint32_t w, uint32_t h, char fill, size_t length)
{
    // The explicit length of 16 keeps the zero bytes: 8 of signature, 4 of chunk length, 4 of
    // type.
    std::string png("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16);
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<char>(v >> shift));
    // Width and height, high byte first, end at byte 24, so a shorter length would cut them off.
    png.resize(length, fill);
    return png;
}

TPackedDataFixture::TPackedDataFixture()
{
    const TTempDir& d = sandbox.Dir();
    d.Write("src/assets/views/hall.xml", "<VIEW name=\"hall\"><ENTITY name=\"door\"/></VIEW>");
    d.Write("src/assets/overlay.xml", "<TEXTURE name=\"assets/fx/glow.png\"/>");
    d.Write("src/assets/strings.xml", "<Workbook/>");
    d.Write("src/assets/dyn/rock.dyn", std::string("\x05\x00\x00\x00ROCK!", 9));
    d.Write("src/assets/pics/a.png", Png(300, 200, 'a'));
    d.Write("src/assets/pics/b.png", Png(16, 8, 'b'));
    d.Write("src/assets/pics/c.png", Png(7, 9, 'c'));
    d.Write("src/assets/logo/start.png", Png(640, 480, 'l'));
    d.Write("src/assets/music/theme.ogg", "OggS");
}

std::string TPackedDataFixture::Loose(const std::string& relative) const
{
    return ReadFileBytes(sandbox.Dir().Path() / "src" / relative);
}

void TPackedDataFixture::Pack() const
{
    SPackResult result;
    // A failed assertion leaves only Pack(), and the calling test runs on. Two 60-byte pictures
    // exceed 100 bytes, hence four volumes.
    ASSERT_TRUE(PackArchives(src, packed, 100, result));
    EXPECT_EQ(result.descriptions, 2);
    EXPECT_EQ(result.dynamics, 1);
    EXPECT_EQ(result.pictures, 4);
    EXPECT_EQ(result.volumes, 4);
}
