/*
 * Feeds PackSheets made-up pictures and checks the sheets, regions and layers it returns, then the
 * XML text written from them and the reader that gathers inputs from a folder. Picture() paints
 * each pixel with its own coordinates, so a test can look at any place on a sheet and tell which
 * source pixel landed there. Region() and SheetPixel() do that looking up.
 */
#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <cstring>

#include "engine/assets/SheetPacker.h"
#include "tests/support/TestSupport.h"

namespace {

// A picture whose every pixel tells where it came from: R, G = x, y (low
// bytes), B = seed, A = 255.
SSheetInput Picture(const std::string& name, int w, int h, int seed, bool layer = false, int x = 0, int y = 0)
{
    SSheetInput in;
    in.name = name;
    in.width = w;
    in.height = h;
    in.hasLayer = layer;
    in.x = x;
    in.y = y;
    in.rgba.resize(size_t(w) * h * 4);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            // Coordinates keep their low byte only, so column 1024 reads as 0 and column 1023 as
            // 255; expected values further down are cast the same way.
            uint8_t* p = &in.rgba[(size_t(py) * w + px) * 4];
            p[0] = uint8_t(px); p[1] = uint8_t(py); p[2] = uint8_t(seed); p[3] = 255;
        }
    return in;
}

// Points at the first of the pixel's four bytes, and the rest of its row follows on. Nothing is
// range-checked, so x and y must lie inside the sheet.
const uint8_t* SheetPixel(const SSheet& s, int x, int y)
{
    return &s.rgba[(size_t(y) * s.width + x) * 4];
}

// Gives null when no region has the id. The pointer goes into pack.regions, so it holds only while
// the pack is left unchanged.
const SSheetRegion* Region(const SSheetPack& pack, const std::string& id)
{
    for (const SSheetRegion& r : pack.regions)
        if (r.id == id)
            return &r;
    return nullptr;
}

}   // namespace

TEST(SheetPacker, RegionsHoldTheirPicturesApartByThePadding)
{
    std::vector<SSheetInput> inputs;
    // The sizes spread over 10 to 99 by 8 to 77 without being random: picture 1 is 47 x 61,
    // picture 2 is 84 x 44.
    for (int i = 0; i < 40; ++i)
        inputs.push_back(Picture("p" + std::to_string(i), 10 + (i * 37) % 90, 8 + (i * 53) % 70, i));
    SSheetPackOptions options;
    options.maxSize = 256;
    options.padding = 2;
    SSheetPack pack;
    ASSERT_TRUE(PackSheets(inputs, options, pack));
    ASSERT_EQ(pack.regions.size(), inputs.size());
    EXPECT_GT(pack.sheets.size(), 1u);   // 40 pictures of this size need more than one 256 sheet
    // Each sheet is cut to what it holds: a region reaches each far edge.
    for (size_t b = 0; b < pack.sheets.size(); ++b) {
        const SSheet& s = pack.sheets[b];
        EXPECT_LE(s.width, 256);
        // Right and bottom are exclusive edges, so their maximum is the sheet's size itself. A
        // sheet that no region points at would leave both at 0 and fail.
        int right = 0, bottom = 0;
        for (const SSheetRegion& r : pack.regions)
            if (r.sheet == int(b)) {
                right = std::max(right, r.right);
                bottom = std::max(bottom, r.bottom);
            }
        EXPECT_EQ(s.width, right) << s.name;
        EXPECT_EQ(s.height, bottom) << s.name;
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        const SSheetRegion* r = Region(pack, inputs[i].name);
        ASSERT_NE(r, nullptr);
        const SSheet& s = pack.sheets[r->sheet];
        ASSERT_EQ(r->right - r->left, inputs[i].width);
        ASSERT_EQ(r->bottom - r->top, inputs[i].height);
        ASSERT_LE(r->right, s.width);
        ASSERT_LE(r->bottom, s.height);
        // Compared row by row because a sheet row is s.width pixels long and a picture row only
        // the picture's own width.
        for (int y = 0; y < inputs[i].height; ++y)
            ASSERT_EQ(0, std::memcmp(SheetPixel(s, r->left, r->top + y), &inputs[i].rgba[size_t(y) * inputs[i].width * 4],
                                     size_t(inputs[i].width) * 4)) << inputs[i].name << " row " << y;
    }
    for (const SSheetRegion& a : pack.regions)
        for (const SSheetRegion& b : pack.regions) {
            if (&a == &b || a.sheet != b.sheet)
                continue;
            // Two rectangles are apart if a gap of at least 2 lies between them on any one side: a
            // region ending at 10 lets its neighbour start at 12 or later.
            bool apart = a.right + 2 <= b.left || b.right + 2 <= a.left || a.bottom + 2 <= b.top || b.bottom + 2 <= a.top;
            EXPECT_TRUE(apart) << a.id << " and " << b.id;
        }
}

TEST(SheetPacker, WideBackgroundSplitsIntoLeftAndTurnedRightRegions)
{
    // Halves that fit one sheet share it, the turned right half right under
    // the left one; a background too tall for that keeps a sheet per half.
    const struct {
        // The turned right half adds 256 rows below the left one: 768 + 256 = 1024 just fits, 700
        // + 256 = 956 fits, 800 + 256 = 1056 does not.
        int height;
        bool oneSheet;
    } cases[] = {{768, true}, {700, true}, {800, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        const int h = c.height;
        std::vector<SSheetInput> inputs{Picture("back", 1280, h, 7, true, 0, 0)};
        SSheetPack pack;
        ASSERT_TRUE(PackSheets(inputs, SSheetPackOptions(), pack));
        const SSheetRegion* left = Region(pack, "back");
        const SSheetRegion* right = Region(pack, "back+");
        ASSERT_TRUE(left && right);
        EXPECT_EQ(left->right - left->left, 1024);
        EXPECT_EQ(left->bottom - left->top, h);
        // Stored turned: its height on the sheet is the part's width on screen.
        EXPECT_EQ(right->right - right->left, h);
        EXPECT_EQ(right->bottom - right->top, 256);
        EXPECT_EQ(pack.sheets.size(), c.oneSheet ? 1u : 2u);
        EXPECT_EQ(left->sheet == right->sheet, c.oneSheet);
        if (c.oneSheet) {
            EXPECT_EQ(right->left, left->left);
            EXPECT_EQ(right->top, left->bottom);
        }
        for (const SSheet& s : pack.sheets) {
            // These sheets are not cut to their content: at height 700 the halves use 956 rows,
            // yet the sheet is 1024 high.
            EXPECT_EQ(s.width, 1024);
            EXPECT_EQ(s.height, 1024);
        }
        // Screen pixel (sx, sy) of the right part lies at sheet
        // (R.left + (H - 1 - sy), R.top + sx): the sheet's x axis runs up the screen.
        const SSheet& s = pack.sheets[right->sheet];
        // The corners pin down the direction of the turn. For height 768, screen pixel (100, 300)
        // lies 467 columns and 100 rows into the region, with red 1124 mod 256 = 100 and green 300
        // mod 256 = 44.
        for (auto [sx, sy] : {std::pair{0, 0}, {255, 0}, {0, h - 1}, {100, 300}}) {
            const uint8_t* p = SheetPixel(s, right->left + (h - 1 - sy), right->top + sx);
            EXPECT_EQ(p[0], uint8_t(1024 + sx)) << sx << "," << sy;
            EXPECT_EQ(p[1], uint8_t(sy)) << sx << "," << sy;
        }
        const uint8_t* corner = SheetPixel(pack.sheets[left->sheet], 1023, left->top + h - 1);
        EXPECT_EQ(corner[0], uint8_t(1023));
        EXPECT_EQ(corner[1], uint8_t(h - 1));
        ASSERT_EQ(pack.layers.size(), 1u);
        // The split stays out of the layers: one layer keeps the full width of 1280.
        EXPECT_EQ(pack.layers[0].w, 1280);
    }
}

TEST(SheetPacker, SheetsHoldLittleBeyondTheirPictures)
{
    // A scene: its background and the props drawn over it (first fit spreads
    // the props over a whole sheet; packed again alone they fill part of one).
    // A close-up: its 800 x 600 back and a few hands, which a power-of-two
    // sheet would hold at twice their pixels.
    const struct {
        const char* what;
        int backW, backH;
        std::vector<std::pair<int, int>> props;
    } cases[] = {
        {"scene", 1280, 768, {{160, 300}, {160, 300}, {160, 250}, {240, 160}, {240, 210}, {240, 210}, {200, 150}, {100, 44}}},
        {"close-up", 800, 600, {{8, 230}, {16, 210}, {24, 150}, {36, 150}, {44, 130}, {28, 120}, {26, 26}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SSheetInput> inputs{Picture("back", c.backW, c.backH, 1, true)};
        for (const auto& [w, h] : c.props)
            inputs.push_back(Picture("prop" + std::to_string(inputs.size()), w, h, int(inputs.size())));
        SSheetPack pack;
        ASSERT_TRUE(PackSheets(inputs, SSheetPackOptions(), pack));
        size_t own = 0, decoded = 0;
        // Turning a part swaps its sides but not its area, so a split background counts the same
        // as a whole one.
        for (const SSheetRegion& r : pack.regions)
            own += size_t(r.right - r.left) * size_t(r.bottom - r.top);
        for (const SSheet& s : pack.sheets)
            decoded += size_t(s.width) * size_t(s.height);
        // The close-up's pictures hold 503,956 pixels, which allows about 655,000; a 1024 x 1024
        // sheet, with 1,048,576, would fail.
        EXPECT_LE(double(decoded), 1.3 * double(own)) << pack.sheets.size() << " sheets, the first " << pack.sheets[0].width << " x " << pack.sheets[0].height;
        // A back wider than 1024 is split and so brings one region more than there are inputs.
        ASSERT_EQ(pack.regions.size(), inputs.size() + (c.backW > 1024 ? 1 : 0));
        for (const SSheetRegion& r : pack.regions) {
            EXPECT_LE(r.right, pack.sheets[r.sheet].width) << r.id;
            EXPECT_LE(r.bottom, pack.sheets[r.sheet].height) << r.id;
        }
    }
}

TEST(SheetPacker, WritesBatchAndLayerDescriptions)
{
    // A placeholder has a place and a size but no pixels, so it gets a LAYER line and no ITEM.
    SSheetInput placeholder;
    placeholder.name = "_area";
    placeholder.hasLayer = true;
    placeholder.x = 5; placeholder.y = 6; placeholder.width = 70; placeholder.height = 80;
    std::vector<SSheetInput> inputs{Picture("a&b", 4, 3, 1, true, 100, 50), Picture("icon!key", 2, 2, 2), placeholder};
    SSheetPackOptions options;
    // Without padding the second picture starts at x = 4, right where the first ends, which makes
    // the sheet 4 + 2 = 6 wide and 3 high.
    options.padding = 0;
    SSheetPack pack;
    ASSERT_TRUE(PackSheets(inputs, options, pack));
    EXPECT_EQ(BatchXmlText(pack),
              "<BATCH name=\"sheet0\" w=\"6\" h=\"3\">\n"
              "    <ITEM id=\"a&amp;b\" left=\"0\" top=\"0\" right=\"4\" bottom=\"3\"/>\n"
              "    <ITEM id=\"icon!key\" left=\"4\" top=\"0\" right=\"6\" bottom=\"2\"/>\n"
              "</BATCH>\n");
    EXPECT_EQ(LayersXmlText(pack),
              "<LAYER tex=\"a&amp;b\" x=\"100\" y=\"50\" w=\"4\" h=\"3\"/>\n"
              "<LAYER tex=\"_area\" x=\"5\" y=\"6\" w=\"70\" h=\"80\"/>\n");
}

TEST(SheetPacker, RejectsDuplicatesAndOversizedPictures)
{
    SSheetPack pack;
    // The name alone makes a duplicate; the sizes differ here.
    EXPECT_FALSE(PackSheets({Picture("a", 2, 2, 0), Picture("a", 3, 3, 0)}, SSheetPackOptions(), pack));
    SSheetPackOptions small;
    small.maxSize = 16;
    EXPECT_FALSE(PackSheets({Picture("tall", 4, 17, 0)}, small, pack));
    // A width of 33 is more than two parts of 16 can cover.
    EXPECT_FALSE(PackSheets({Picture("wide", 33, 4, 0)}, small, pack));
}

TEST(SheetPacker, SourceFolderListsLayersThenLeftoverPictures)
{
    TTempDir dir;
    auto save = [&](const std::string& name, int w, int h) {
        SSheetInput p = Picture(name, w, h, 0);
        ASSERT_EQ(lodepng::encode((dir.Path() / (name + ".png")).string(), p.rgba, w, h), 0u);
    };
    save("hat", 3, 2);
    save("zeta", 1, 1);
    save("alpha", 2, 1);
    // Covers the forms a line can take: a name with a position, a name with position and size that
    // needs no picture file, and a bare name, which sets the order but makes no layer. Comments
    // and blank lines are skipped.
    dir.Write("layers.txt", "# view\nhat 10 20\n_zone 1 2 30 40  # placeholder\n\nalpha\n");
    std::vector<SSheetInput> inputs;
    ASSERT_TRUE(ReadSheetSource(dir.Str(), inputs));
    ASSERT_EQ(inputs.size(), 4u);
    EXPECT_EQ(inputs[0].name, "hat");
    EXPECT_TRUE(inputs[0].hasLayer);
    EXPECT_EQ(inputs[0].x, 10);
    // The width comes from the PNG, as the line gives only a position.
    EXPECT_EQ(inputs[0].width, 3);
    EXPECT_EQ(inputs[1].name, "_zone");
    EXPECT_TRUE(inputs[1].rgba.empty());
    EXPECT_EQ(inputs[1].height, 40);
    EXPECT_EQ(inputs[2].name, "alpha");
    EXPECT_FALSE(inputs[2].hasLayer);
    EXPECT_EQ(inputs[3].name, "zeta");

    // A position without its y fails the whole read.
    dir.Write("layers.txt", "hat 10\n");
    EXPECT_FALSE(ReadSheetSource(dir.Str(), inputs));
    // No such PNG exists and the line gives no size, so it cannot pass as a placeholder the way
    // _zone does.
    dir.Write("layers.txt", "missing 1 2\n");
    EXPECT_FALSE(ReadSheetSource(dir.Str(), inputs));
}
