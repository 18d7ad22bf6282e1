/*
 * Checks how a folder's layers.xml and batch.xml become layers and texture regions, and how
 * PlaceOnLayer joins the two by name. The fixture writes both files before each test, and the
 * tests load them by folder and look entries up. File order matters, because the first entry of a
 * repeated name wins. One test sends generated pictures through the packer and the folder writer
 * and then through the same loader, so that writing and reading must agree.
 */
#include <gtest/gtest.h>

#include "engine/assets/SheetPacker.h"
#include "engine/assets/TLayeredImage.h"
#include "tests/support/TestSupport.h"

namespace {

// Two sheets in one batch file: the id "shared" appears in both, junk
// elements are skipped, sheet names get ".png" only when they have no '.'.
const char* kBatch =
    "<BATCH name=\"one\" w=\"256\" h=\"128\">\n"
    "  <ITEM id=\"hat\" left=\"0\" top=\"0\" right=\"30\" bottom=\"20\"/>\n"
    "  <ITEM id=\"shared\" left=\"40\" top=\"2\" right=\"60.9\" bottom=\"12\"/>\n"
    "  <NOTE id=\"ignored\"/>\n"
    "</BATCH>\n"
    "<OTHER/>\n"
    "<BATCH name=\"two.jpg\" w=\"64\" h=\"64\">\n"
    "  <ITEM id=\"shared\" left=\"1\" top=\"1\" right=\"2\" bottom=\"2\"/>\n"
    "  <ITEM id=\"_glow\" left=\"5\" top=\"6\" right=\"15\" bottom=\"26\"/>\n"
    "</BATCH>\n";

// The four LAYER elements get the indices 0 to 3. "hat" is there twice so that a lookup has to
// choose.
const char* kLayers =
    "<LAYER tex=\"hat\" x=\"100\" y=\"50\" w=\"40\" h=\"21\"/>\n"
    "<COMMENT tex=\"not a layer\"/>\n"
    "<LAYER tex=\"_glow\" x=\"-10\" y=\"0\" w=\"7\" h=\"5\"/>\n"
    "<LAYER tex=\"hat\" x=\"1\" y=\"1\" w=\"1\" h=\"1\"/>\n"
    "<LAYER tex=\"#center\" x=\"640\" y=\"384\" w=\"0\" h=\"0\"/>\n";

class TLayeredImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sandbox.Dir().Write("assets/view/batch.xml", kBatch);
        sandbox.Dir().Write("assets/view/layers.xml", kLayers);
    }
    // GoogleTest builds a new fixture object for each test, so each one gets its own sandbox and
    // files.
    TSandbox sandbox;
};

}   // namespace

TEST_F(TLayeredImageTest, LayersKeepFileOrderRectanglesAndCentres)
{
    TLayeredImage image;
    image.Load("view/");
    const auto& layers = image.GetLayers();
    ASSERT_EQ(layers.size(), 4u);
    const TLayerItem* hat = image.FindLayer("hat");
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(hat, &layers[0]);   // the first of two layers named "hat"
    // Right and bottom are corner plus size: 100 + 40 = 140 and 50 + 21 = 71. The odd height
    // halves to 10, which puts the centre at y = 60.
    EXPECT_EQ(hat->GetRect(), TRect(100, 50, 140, 71));
    EXPECT_EQ(hat->GetCenter(), TPoint(120, 60));
    EXPECT_EQ(hat->index, 0);
    // The element that is not a LAYER does not count for the index.
    EXPECT_EQ(image.FindLayer("_glow")->index, 1);
    // Integer halves truncate toward zero: (7 / 2) - 10 = -7.
    EXPECT_EQ(image.FindLayer("_glow")->GetCenter(), TPoint(-7, 2));
    EXPECT_EQ(image.FindLayer("#center")->index, 3);
    EXPECT_EQ(image.FindLayer("none"), nullptr);
}

TEST_F(TLayeredImageTest, FirstRegionOfAnIdWinsAcrossSheets)
{
    TLayeredImage image;
    image.Load("view/");
    // Four ITEM elements, but the second "shared" adds no region.
    EXPECT_EQ(image.GetRegions().size(), 3u);
    const TTextureRegion* shared = image.FindRegion("shared");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetRect(), TRect(40, 2, 60, 12));   // decimals truncate
    // The folder passed to Load is put in front of the sheet name.
    EXPECT_EQ(shared->name, "view/one.png");
    EXPECT_EQ(shared->id, "shared");
    EXPECT_EQ(image.FindRegion("_glow")->name, "view/two.jpg");
    EXPECT_EQ(image.FindRegion("ignored"), nullptr);
    // No owner map: regions carry no sheet and count as ready.
    EXPECT_FALSE(shared->texture);
    EXPECT_TRUE(image.IsReady());
}

TEST_F(TLayeredImageTest, PlacementCentresAndKeepsTextureForUnderscoreNames)
{
    TLayeredImage image;
    image.Load("view/");
    SLayerPlacement hat = PlaceOnLayer(&image, *image.FindLayer("hat"));
    EXPECT_EQ(hat.region, image.FindRegion("hat"));
    EXPECT_TRUE(hat.takeTexture);
    // The position is the centre of the layer's rectangle, not its corner.
    EXPECT_EQ(hat.position, TVec2(120, 60));
    EXPECT_EQ(hat.layerIndex, 0);

    SLayerPlacement glow = PlaceOnLayer(&image, *image.FindLayer("_glow"));
    EXPECT_EQ(glow.region, image.FindRegion("_glow"));
    EXPECT_FALSE(glow.takeTexture);   // keeps the model's texture, takes the rectangle
    EXPECT_EQ(glow.layerIndex, 1);

    SLayerPlacement centre = PlaceOnLayer(&image, *image.FindLayer("#center"));
    // No region has this id, so the layer gives only a position and an index. Its size is zero, so
    // its centre is its own corner.
    EXPECT_EQ(centre.region, nullptr);
    EXPECT_FALSE(centre.takeTexture);
    EXPECT_EQ(centre.position, TVec2(640, 384));
    EXPECT_EQ(centre.layerIndex, 3);
}

TEST_F(TLayeredImageTest, MissingFilesGiveAnEmptyImage)
{
    TLayeredImage image;
    image.Load("nothing/");
    EXPECT_TRUE(image.GetLayers().empty());
    EXPECT_TRUE(image.GetRegions().empty());
}

TEST_F(TLayeredImageTest, PackedFolderLoadsBackAsPacked)
{
    std::vector<SSheetInput> inputs;
    for (int i = 0; i < 5; ++i) {
        SSheetInput in;
        in.name = "item" + std::to_string(i);
        in.width = 20 + i * 11;
        in.height = 10 + i * 7;
        in.rgba.assign(size_t(in.width) * in.height * 4, uint8_t(i * 40));
        // Only items 0, 2 and 4 get a layer, so three layers come back while all five items have
        // regions.
        in.hasLayer = i % 2 == 0;
        in.x = i * 100;
        in.y = i * 10;
        inputs.push_back(in);
    }
    SSheetPack pack;
    ASSERT_TRUE(PackSheets(inputs, SSheetPackOptions(), pack));
    ASSERT_TRUE(WriteSheetFolder(pack, (sandbox.Dir().Path() / "assets/packed").string()));
    TLayeredImage image;
    image.Load("packed/");
    ASSERT_EQ(image.GetRegions().size(), pack.regions.size());
    // Where the packer puts an item is its own choice, so the loaded rectangles are compared with
    // its result and not with fixed numbers.
    for (const SSheetRegion& r : pack.regions) {
        const TTextureRegion* loaded = image.FindRegion(r.id);
        ASSERT_NE(loaded, nullptr) << r.id;
        EXPECT_EQ(loaded->GetRect(), TRect(r.left, r.top, r.right, r.bottom)) << r.id;
        EXPECT_EQ(loaded->name, "packed/" + pack.sheets[r.sheet].name + ".png");
    }
    ASSERT_EQ(image.GetLayers().size(), 3u);
    EXPECT_EQ(image.GetLayers()[2].name, "item4");
    // For i = 4 the size is 20 + 44 = 64 by 10 + 28 = 38 at (400, 40), which gives the corners 464
    // and 78.
    EXPECT_EQ(image.GetLayers()[2].GetRect(), TRect(400, 40, 464, 78));
}

TEST_F(TLayeredImageTest, DamagedCoordinatesAreHeldSoCornersCannotOverflow)
{
    sandbox.Dir().Write("assets/huge/layers.xml",
                        "<LAYER tex=\"a\" x=\"2147483000\" y=\"-2147483000\" w=\"2147483000\" h=\"99999999999\"/>\n");
    TLayeredImage image;
    image.Load("huge/");
    ASSERT_EQ(image.GetLayers().size(), 1u);
    const TLayerItem& a = image.GetLayers()[0];
    // Each value is limited before the corners are added up. The right edge is the limit plus the
    // limit; the bottom is minus the limit plus a height held to the limit, so 0. The height in
    // the file does not even fit 32 bits.
    EXPECT_EQ(a.GetRect(), TRect(kMaxLayerCoordinate, -kMaxLayerCoordinate, 2 * kMaxLayerCoordinate, 0));
}
