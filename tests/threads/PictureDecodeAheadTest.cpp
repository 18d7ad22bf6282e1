#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/assets/TAssetMap.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/render/PictureDecodeAhead.h"
#include "engine/render/TTexture.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {

// A picture whose every pixel tells the picture and the place apart.
auto Pattern(int seed)
{
    return [seed](int x, int y) { return uint32_t(seed * 40503 + x * 131 + y * 7919) << 8 | 0xFF; };
}

// Pictures "p0.png" ... of different sizes, and what decoding each gives.
struct TPictures : TRenderSandbox {
    explicit TPictures(int count)
    {
        for (int i = 0; i < count; ++i) {
            names.push_back("assets/p" + std::to_string(i) + ".png");
            WritePng("p" + std::to_string(i) + ".png", 40 + 13 * i, 30 + 7 * i, Pattern(i));
        }
    }
    // The picture decoded straight from its file.
    static SPicture Direct(const std::string& name)
    {
        SPictureBytes bytes;
        SPicture picture;
        EXPECT_TRUE(ReadPictureBytes(name, false, bytes)) << name;
        EXPECT_TRUE(DecodePicture(bytes.data, bytes.size, name, picture)) << name;
        return picture;
    }
    static bool Same(const SPicture& a, const SPicture& b)
    {
        return a.width == b.width && a.height == b.height && a.Data() && b.Data() &&
               std::memcmp(a.Data(), b.Data(), size_t(a.width) * a.height * 4) == 0;
    }
    std::vector<std::string> names;
};

} // namespace

// Taken in any order, many more than run ahead at once, some twice and some
// never: each picture as its file decodes, and the end of the batch neither
// waits for what was not taken nor leaves anything behind.
TEST(PictureDecodeAhead, PicturesTakenInAnyOrderAreTheDecodedFiles)
{
    TPictures env(12);
    TDecodeAheadScope batch(env.names);
    for (int i : {7, 0, 11, 3, 1, 9, 2}) {
        SPicture picture;
        bool decoded = false;
        ASSERT_TRUE(TakeDecodedAhead(env.names[i], false, picture, decoded)) << i;
        EXPECT_TRUE(decoded);
        EXPECT_TRUE(TPictures::Same(picture, TPictures::Direct(env.names[i]))) << i;
        // Taken once: the loader reads it itself the next time.
        EXPECT_FALSE(TakeDecodedAhead(env.names[i], false, picture, decoded)) << i;
    }
}

// What the batch does not hold, or read another way, the loader reads itself;
// an undecodable file is the decoder's "no" with its message, as without a batch.
TEST(PictureDecodeAhead, OnlyTheSamePictureReadTheSameWayIsTaken)
{
    TPictures env(2);
    env.sandbox.Dir().Write("assets/broken.png", "\x89PNG not a picture");
    testing::internal::CaptureStderr();
    TDecodeAheadScope batch({env.names[0], env.names[1], "assets/broken.png", "assets/missing.png"});
    SPicture picture;
    bool decoded = true;
    EXPECT_FALSE(TakeDecodedAhead("assets/missing.png", false, picture, decoded));
    EXPECT_FALSE(TakeDecodedAhead("assets/other.png", false, picture, decoded));
    EXPECT_FALSE(TakeDecodedAhead(env.names[0], true, picture, decoded));
    ASSERT_TRUE(TakeDecodedAhead("assets/broken.png", false, picture, decoded));
    EXPECT_FALSE(decoded);
    ASSERT_TRUE(TakeDecodedAhead(env.names[1], false, picture, decoded));
    EXPECT_TRUE(decoded);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "render: cannot decode picture: assets/broken.png\n");
}

// A layered image loaded inside a batch of its sheets, a second batch inside
// the first joining it: the sheets' textures hold the files' pixels.
TEST(PictureDecodeAhead, SheetsOfALayeredImageLoadThroughTheBatch)
{
    TPictures env(0);
    env.WritePng("room/sheet0.png", 64, 48, Pattern(1));
    env.WritePng("room/sheet1.png", 50, 20, Pattern(2));
    env.sandbox.Dir().Write("assets/room/batch.xml",
                            "<BATCH name=\"sheet0\"><ITEM id=\"a\" left=\"0\" top=\"0\" right=\"64\" "
                            "bottom=\"48\"/></BATCH>\n<BATCH name=\"sheet1.png\"><ITEM id=\"b\" left=\"0\" "
                            "top=\"0\" right=\"50\" bottom=\"20\"/></BATCH>\n");
    env.sandbox.Dir().Write("assets/room/layers.xml", "<LAYER tex=\"a\" x=\"0\" y=\"0\" w=\"64\" h=\"48\"/>\n");
    const std::vector<std::string> sheets = TLayeredImage::SheetFilesToLoad({"room/"});
    ASSERT_EQ(sheets, (std::vector<std::string>{"assets/room/sheet0.png", "assets/room/sheet1.png"}));
    TDecodeAheadScope outer({sheets[0]});
    {
        TDecodeAheadScope inner({sheets[1]});
    }
    TLayeredImage* image = env.manager->GetLayers("room/");
    ASSERT_TRUE(image);
    for (int i : {0, 1}) {
        const char* id = i == 0 ? "a" : "b";
        TTextureRegion* region = image->FindRegion(id);
        ASSERT_TRUE(region && region->texture.GetRaw()) << id;
        const THeadlessDevice::STexture& t = env.device->textures.at(region->texture.GetRaw()->GetHandle());
        const SPicture direct = TPictures::Direct(sheets[i]);
        ASSERT_EQ(t.width, direct.width) << id;
        // The device holds B, G, R, A: the first texel's red is the picture's.
        EXPECT_EQ(t.texels[2], direct.Data()[0]) << id;
        EXPECT_EQ(t.texels[0], direct.Data()[2]) << id;
    }
    // Both were taken: nothing of the batch is left for them.
    SPicture picture;
    bool decoded = false;
    EXPECT_FALSE(TakeDecodedAhead(sheets[0], false, picture, decoded));
    EXPECT_FALSE(TakeDecodedAhead(sheets[1], false, picture, decoded));
}
