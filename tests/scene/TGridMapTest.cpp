/*
 * Checks grid maps from text description to lookup. A description is parsed into SGridMapData and
 * written as file bytes; those bytes, less their four-byte length prefix, are read back either as
 * plain data by ReadGridMap or as a TGridMap. The map is then asked for weighted random points,
 * for the target of the nearest cell, or for a smoothly mixed value. Damaged bytes must leave the
 * map empty and print a message. The random tests seed the engine's generator first, so that their
 * draws repeat.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/util/TRandom.h"
#include "scene/particles/TGridMap.h"
#include "scene/particles/GridMapFormat.h"
#include "tests/support/TestSupport.h"

namespace {

// The grid of a description, as the bytes after the file's length prefix.
std::vector<uint8_t> Body(const std::string& description)
{
    SGridMapData grid;
    std::string error;
    EXPECT_TRUE(ParseGridDescription(description, grid, error)) << error;
    std::vector<uint8_t> file = WriteGridMap(grid);
    return std::vector<uint8_t>(file.begin() + 4, file.end());
}

// Reads the description as one byte per cell and has the map build its point list, which
// RandomPoint and LevelIndex work from.
TGridMap Points(const std::string& description)
{
    std::vector<uint8_t> body = Body(description);
    TGridMap map;
    EXPECT_TRUE(map.ReadBytes(body.data(), static_cast<uint32_t>(body.size()), false, true, "test"));
    return map;
}

// Each cell is 10 x 10 units here (100 / 10 by 50 / 5), so cell (c, r) has its corner at (10c,
// 10r).
const char* kTenByFive = "kind points\nrect 0 100 0 50\nsize 10 5\n";

} // namespace

TEST(TGridMap, WrittenGridsReadBackAlike)
{
    SGridMapData grid;
    std::string error;
    ASSERT_TRUE(ParseGridDescription("kind vectors\nrect -20 300 5 -60\nsize 3 2 # three by two\n"
                                     "fill 1 1\ncell 2 1 -7 32767\n",
                                     grid, error))
        << error;
    std::vector<uint8_t> file = WriteGridMap(grid);
    // Six cells of two 16-bit numbers each make 24 bytes after the prefix and the header.
    ASSERT_EQ(file.size(), 4u + kGridHeaderBytes + 6 * 4);
    // The length is below 256, so its lowest byte, which comes first, holds all of it.
    EXPECT_EQ(file[0], file.size() - 4);
    SGridMapData back;
    ASSERT_TRUE(ReadGridMap(file.data() + 4, static_cast<uint32_t>(file.size() - 4), true, back, "test"));
    EXPECT_EQ(back.x0, -20);
    EXPECT_EQ(back.x1, 300);
    EXPECT_EQ(back.y1, -60);
    EXPECT_EQ(back.targets, grid.targets);
    // Targets lie row by row, two numbers to a cell: cell (2, 1) of three columns starts at (1 * 3
    // + 2) * 2 = 10.
    EXPECT_EQ(back.targets[10], -7);
    EXPECT_EQ(back.targets[11], 32767);

    ASSERT_TRUE(ParseGridDescription("kind bytes\nrect 0 4 0 2\nsize 2 2\nrow 1 9 255\ncell 0 0 3\n", grid, error));
    file = WriteGridMap(grid);
    ASSERT_TRUE(ReadGridMap(file.data() + 4, static_cast<uint32_t>(file.size() - 4), false, back, "test"));
    // Cell (1, 0) was never set and reads as 0; the row and the single cell may come in either
    // order.
    EXPECT_EQ(back.bytes, (std::vector<uint8_t>{3, 0, 9, 255}));
}

TEST(TGridMap, BadDescriptionsNameTheirLine)
{
    // A fault within one line is reported with that line's number. The last two show up only when
    // the whole description is judged, so their messages name what is wrong instead.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"kind bytes\nrect 0 4 0 2\nsize 2 2\ncell 2 0 1\n", "line 4"},
        {"kind bytes\nrect 0 4 0 2\nsize 2 2\nfill 256\n", "line 4"},
        {"kind bytes\nrect 0 4 0 2\nsize 0 2\n", "line 3"},
        {"kind bytes\nfill 1\n", "line 2"},
        {"kind pixels\n", "line 1"},
        {"kind bytes\nrect 0 4 0 x\n", "line 2"},
        {"kind bytes\nrect 0 0 0 2\nsize 2 2\n", "no width"},
        {"kind bytes\nsize 2 2\n", "required"},
    };
    for (const Case& c : cases) {
        SGridMapData grid;
        std::string error;
        EXPECT_FALSE(ParseGridDescription(c.text, grid, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(TGridMap, DamagedFilesAreRefusedWithAMessage)
{
    // The header takes 12 bytes and the 50 cells one byte each. Cutting the last byte leaves 49
    // for the cells, and 11 bytes do not even fill the header.
    std::vector<uint8_t> good = Body("kind bytes\nrect 0 100 0 50\nsize 10 5\nfill 1\n");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"shorter than its header", std::vector<uint8_t>(good.begin(), good.begin() + 11)},
        {"holds 49 bytes", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"no width", Body("kind bytes\nrect 0 100 0 50\nsize 10 5\n")},
        {"no columns", good},
        {"no columns", good},
    };
    cases[2].bytes[2] = 0;   // x1 := x0
    // The header's numbers are 16 bits wide, low byte first. Ten columns fit in the low byte, so
    // clearing it makes the count 0.
    cases[3].bytes[8] = 0;   // no columns
    // This is the high byte of the row count; setting its top bit makes the 16-bit number
    // negative.
    cases[4].bytes[11] = 0x80;  // negative rows
    cases[4].what = "no columns or no rows";
    for (const Case& c : cases) {
        TGridMap map;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(map.ReadBytes(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), false, true, "g.bin"));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("g.bin"), std::string::npos) << err;
        EXPECT_NE(err.find(c.what), std::string::npos) << err;
        EXPECT_TRUE(map.IsEmpty());
        // An empty map answers (-1, -1) to both lookups, so callers can tell that there is no
        // point.
        EXPECT_EQ(map.RandomPoint(), TVec2(-1, -1));
        EXPECT_EQ(map.CellAt(10, 10), TVec2(-1, -1));
    }
    TSandbox sandbox;
    TGridMap map;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(map.Load("missing.bin"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.bin"), std::string::npos);
}

TEST(TGridMap, PointOfACellIsItsCorner)
{
    TGridMap map = Points(std::string(kTenByFive) + "cell 3 2 40\n");
    ASSERT_EQ(map.GetPoints().size(), 1u);
    EXPECT_EQ(map.GetPoints()[0], TVec2(30, 20));
}

TEST(TGridMap, PointsGroupByValueAndLevelsIndexTheirStart)
{
    // Columns outside, rows inside; then grouped by value, dimmest first.
    TGridMap map = Points(std::string(kTenByFive) + "cell 1 0 7\ncell 0 4 7\ncell 0 1 2\ncell 9 4 255\n");
    std::vector<TVec2> expected{{0, 10}, {0, 40}, {10, 0}, {90, 40}};
    EXPECT_EQ(map.GetPoints(), expected);
    // The sorted points have the values 2, 7, 7, 255. LevelIndex gives the index of the first
    // point at least as bright as the level: 3 leads to index 1, and 8 skips both sevens to index
    // 3.
    EXPECT_EQ(map.LevelIndex(1), 0);
    EXPECT_EQ(map.LevelIndex(2), 0);
    EXPECT_EQ(map.LevelIndex(3), 1);
    EXPECT_EQ(map.LevelIndex(7), 1);
    EXPECT_EQ(map.LevelIndex(8), 3);
    EXPECT_EQ(map.LevelIndex(255), 3);
}

TEST(TGridMap, SingleDimCellIsAlwaysChosen)
{
    TGridMap map = Points(std::string(kTenByFive) + "cell 4 1 1\n");
    EngineSrand(3);
    // With the lowest value that counts, a draw that could miss dim cells would sooner or later
    // answer something other than this point.
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(map.RandomPoint(), TVec2(40, 10));
}

TEST(TGridMap, BrightCellIsChosenFarMoreOftenThanADimOne)
{
    TGridMap map = Points(std::string(kTenByFive) + "cell 1 1 255\ncell 8 3 1\n");
    EngineSrand(11);
    int bright = 0, dim = 0;
    for (int i = 0; i < 4000; ++i) {
        TVec2 p = map.RandomPoint();
        bright += p == TVec2(10, 10);
        dim += p == TVec2(80, 30);
    }
    // The two counts make up all draws, so none fell on an unset cell or came back as (-1, -1).
    EXPECT_EQ(bright + dim, 4000);
    EXPECT_GT(bright, 20 * dim);
    EXPECT_GT(dim, 0);
}

TEST(TGridMap, CellAtRoundsToTheNearestCellAndClamps)
{
    // Targets are written in cells and answered in the rectangle's units: (7, 4) comes back as
    // (70, 40).
    std::vector<uint8_t> body = Body("kind vectors\nrect 0 100 0 50\nsize 10 5\n"
                                     "cell 0 0 1 1\ncell 9 0 2 3\ncell 4 2 7 4\ncell 5 2 8 1\n");
    TGridMap map;
    ASSERT_TRUE(map.ReadBytes(body.data(), static_cast<uint32_t>(body.size()), true, false, "test"));
    struct Case {
        float x, y;
        TVec2 target;
    } cases[] = {
        {-500, -3, {10, 10}},     // left of x0: the first column
        {2000, 0, {20, 30}},      // right of x1: the last column
        {44, 20, {70, 40}},       // 4.4 rounds to column 4
        {45, 20, {80, 10}},       // halves round up
        {100, 0, {20, 30}},       // the far edge itself is column 10, held to 9
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.CellAt(c.x, c.y), c.target) << c.x << "," << c.y;
}

TEST(TGridMap, SampleMixesNeighboursAndStaysInsideAtTheEdges)
{
    std::vector<uint8_t> body = Body("kind bytes\nrect 0 20 0 20\nsize 2 2\nrow 0 0 255\nrow 1 255 255\n");
    TGridMap map;
    ASSERT_TRUE(map.ReadBytes(body.data(), static_cast<uint32_t>(body.size()), false, false, "test"));
    EXPECT_FLOAT_EQ(map.Sample(0, 0), 0);
    // Sample takes cell units, not the rectangle's: 0.5 is halfway between columns 0 and 1. The
    // mix of 0 and 255 is 127.5, rounded to 128. That rounding comes before the rows are mixed;
    // without it the next check would get 191.25 and so 191, not 192.
    EXPECT_FLOAT_EQ(map.Sample(0.5f, 0), 128 / 255.0f);
    EXPECT_FLOAT_EQ(map.Sample(0.5f, 0.5f), 192 / 255.0f);  // 128 and 255 halfway: 191.5 rounds up
    // The last column and row have no neighbour beyond: they mix with themselves.
    EXPECT_FLOAT_EQ(map.Sample(1.5f, 1.5f), 1);
    // Positions outside are held to the edge: this one reads column 1, row 0, which is 255.
    EXPECT_FLOAT_EQ(map.Sample(50, -50), 1);
}
