#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "animation/CCleaner.h"
#include "animation/CLayeredCleaner.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TCellSprite.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TRandom.h"
#include "engine/util/Time.h"

namespace {
using TValues = std::map<std::string, std::string>;

// A cleaner that records which points a stroke found already finished.
class TRecordingCleaner : public CCleaner {
public:
    using CCleaner::CCleaner;
    void OnCellFinished(int row, int col) override { finished.push_back(row * 100 + col); }
    std::vector<int> finished;
};

// A 200 × 100 picture in 20 × 10 cells of 10 units, every point masked (the
// texture has no device behind it, so it reads as opaque), centred on `at`.
struct TCleanerFixture {
    explicit TCleanerFixture(TValues values, TVec2 at = TVec2(300, 200))
    {
        cleaner.SetTexture(TSafePointer<TTexture*>(&texture));
        cleaner.pos.Set(at);
        values.emplace("cells_x", "20");
        values.emplace("cells_y", "10");
        cleaner.LoadFromValues(values);
    }
    TCellPoint& At(int row, int col) { return *cleaner.GetCellSprite()->GetPoint(row, col); }
    int Alpha(int row, int col) { return CCleaner::AlphaOf(At(row, col)); }
    // Canvas position of a grid point.
    int X(int col) const { return 300 - 100 + col * 10; }
    int Y(int row) const { return 200 - 50 + row * 10; }

    TTexture texture{200, 100, kTextureManaged};
    TRecordingCleaner cleaner{nullptr, "cleaner"};
};

// Replaces the clock for one test.
struct TFakeClock {
    TFakeClock() { SetTimeSourceForTest([this] { return now; }); }
    ~TFakeClock() { SetTimeSourceForTest({}); }
    int32_t now = 1000;
};
} // namespace

TEST(CCleaner, IsACellSpriteModel)
{
    CLayeredCleaner c(nullptr, "c");
    EXPECT_TRUE(c.IsKindOf(CCellSpriteModel::ClassId()));
    EXPECT_TRUE(c.IsKindOf(CSpriteAnimModel::ClassId()));
    EXPECT_EQ(c.FindByPath("shine"), &c.shine);
}

TEST(CCleaner, CircleBrushFallsOffWithTheSquareOfTheDistance)
{
    TCleanerFixture fx(TValues{{"up", "true"}});
    ASSERT_EQ(fx.cleaner.maskCount, 21 * 11);
    EXPECT_EQ(fx.cleaner.sum, 0);
    ASSERT_TRUE(fx.cleaner.Brush(RubAndMark, fx.X(10), fx.Y(5)));
    struct {
        int row, col, alpha;
        bool marked;
    } cases[] = {
        {5, 10, 128, true},   // the centre
        {5, 11, 32, true},    // 10 px: ((20 - 10) / 20)² × 128
        {4, 11, 10, true},    // 14.1 px
        {5, 12, 0, true},     // exactly the radius: marked, not rubbed
        {5, 13, 0, false},
        {3, 10, 0, true},
    };
    int total = 0;
    for (auto& c : cases) {
        EXPECT_EQ(fx.Alpha(c.row, c.col), c.alpha) << c.row << "," << c.col;
        EXPECT_EQ(CCleaner::CellMarked(fx.At(c.row, c.col)) != 0, c.marked) << c.row << "," << c.col;
    }
    int count = 0;
    for (int r = 0; r <= 10; ++r)
        for (int c = 0; c <= 20; ++c)
            total += fx.Alpha(r, c);
    // The points store the strokes truncated; the running sum adds them as
    // computed (10.98 for the point that holds 10), so it runs ahead of the
    // stored alphas by less than one step per touched point.
    EXPECT_FLOAT_EQ(fx.cleaner.AlphaSum(count), static_cast<float>(total) / 255);
    EXPECT_GT(fx.cleaner.sum, static_cast<float>(total) / 255 + 0.9f / 255);
    EXPECT_LT(fx.cleaner.sum, static_cast<float>(total + 13) / 255);
    EXPECT_EQ(fx.cleaner.markCount, 13);   // the points within 20 px
    EXPECT_FALSE(fx.cleaner.IsMostlyMarked());
}

TEST(CCleaner, FinishedPointsAreLeftAndMarkedOnesShine)
{
    TCleanerFixture fx(TValues{{"up", "true"}});
    fx.cleaner.SetPointColour(5, 10, CCleaner::White(251));
    fx.cleaner.SetPointColour(5, 11, CCleaner::White(250));
    fx.cleaner.Mark(5, 10);
    fx.cleaner.Mark(5, 11);
    fx.cleaner.Brush(Rub, fx.X(10), fx.Y(5));
    EXPECT_EQ(fx.Alpha(5, 10), 251);
    EXPECT_EQ(fx.Alpha(5, 11), 255);
    EXPECT_EQ(fx.cleaner.finished, std::vector<int>{510});
    EXPECT_EQ(CCleaner::Stage(fx.At(5, 10)), 4);
    EXPECT_EQ(CCleaner::Stage(fx.At(5, 11)), 4);
    EXPECT_EQ(fx.cleaner.shiningCount, 2);
    // A second stroke neither counts them again nor rubs a mark-only stroke.
    fx.cleaner.Brush(Rub, fx.X(10), fx.Y(5));
    EXPECT_EQ(fx.cleaner.shiningCount, 2);
    fx.cleaner.finished.clear();
    fx.cleaner.Brush(MarkOnly, fx.X(10), fx.Y(5));
    EXPECT_TRUE(fx.cleaner.finished.empty());
    EXPECT_EQ(fx.Alpha(5, 9), 64);
}

TEST(CCleaner, TaskStrokesStopAtTheTaskLevel)
{
    for (bool up : {true, false}) {
        TCleanerFixture fx(TValues{{"up", up ? "true" : "false"}, {"staged", "true"}, {"task_trans", "100"}});
        ASSERT_EQ(CCleaner::Stage(fx.At(5, 10)), 1);
        int dirty = up ? 0 : 255;
        ASSERT_EQ(fx.Alpha(5, 10), dirty);
        for (int i = 0; i < 3; ++i)
            fx.cleaner.Brush(RubTask, fx.X(10), fx.Y(5));
        EXPECT_EQ(fx.Alpha(5, 10), 100) << up;
        // The task measure adds every point's alpha limited at the task level.
        float expected = 0;
        for (int r = 0; r <= 10; ++r)
            for (int c = 0; c <= 20; ++c)
                expected += static_cast<float>(up ? std::min(fx.Alpha(r, c), 100) : std::max(fx.Alpha(r, c), 100)) / 255;
        // (up to one step per stroke and point ahead of the stored alphas, see above)
        EXPECT_GE(fx.cleaner.taskSum, expected - 1e-3f) << up;
        EXPECT_LT(fx.cleaner.taskSum, expected + 3 * 13 / 255.0f) << up;
        // A plain stroke goes on towards clean; a task stroke puts an unmarked
        // stage-1 point back at the task level (min(old + s, level)), unless
        // the plain stroke finished it.
        fx.cleaner.Brush(Rub, fx.X(10), fx.Y(5));
        EXPECT_EQ(fx.Alpha(5, 10), up ? 228 : 0) << up;
        fx.cleaner.Brush(RubTask, fx.X(10), fx.Y(5));
        EXPECT_EQ(fx.Alpha(5, 10), up ? 100 : 0) << up;
    }
}

TEST(CCleaner, ProgressChecksCompareWithThePrecision)
{
    struct {
        bool up;
        float value;
        bool result;
        float progress;
    } cases[] = {
        {true, 85, true, 1.0625f}, {true, 70, false, 0.875f}, {false, 10, true, 1.125f}, {false, 30, false, 0.875f},
    };
    for (auto& c : cases) {
        CCleaner cleaner(nullptr, "c");
        cleaner.up = c.up;
        cleaner.prec = 0.8f;
        cleaner.maskCount = 100;
        float progress = 0;
        EXPECT_EQ(cleaner.CheckProgress(c.value, progress), c.result) << c.value;
        EXPECT_FLOAT_EQ(progress, c.progress) << c.value;
        EXPECT_EQ(cleaner.done, c.result) << c.value;
    }
    // The mark measure always counts upwards, and its success also ends the cleaning.
    CCleaner cleaner(nullptr, "c");
    cleaner.up = false;
    cleaner.prec = 0.8f;
    cleaner.maskCount = 100;
    cleaner.markCount = 85;
    float progress = 0;
    EXPECT_TRUE(cleaner.IsMarkDone(progress));
    EXPECT_FLOAT_EQ(progress, 1.0625f);
    EXPECT_TRUE(cleaner.done);
    EXPECT_FALSE(cleaner.up);

    // A staged cleaner measures its task stage with the task precision.
    CCleaner staged(nullptr, "s");
    staged.up = true;
    staged.staged = true;
    staged.prec = 0.8f;
    staged.taskPrec = 0.5f;
    staged.maskCount = 100;
    staged.sum = 90;
    staged.taskSum = 45;
    EXPECT_FALSE(staged.IsTaskDone(progress));
    EXPECT_FLOAT_EQ(progress, 0.9f);
    EXPECT_FLOAT_EQ(staged.prec, 0.8f);
    staged.taskSum = 51;
    EXPECT_TRUE(staged.IsTaskDone(progress));
}

TEST(CCleaner, FlatStrokeFromTheTopCleansItsWholeBand)
{
    TCleanerFixture fx(TValues{{"up", "true"}, {"mode", "flat"}, {"radius", "10"}});
    // Rows 0..1 (the band around y = top + 5) in every column.
    ASSERT_TRUE(fx.cleaner.Brush(Rub, fx.X(0), fx.Y(0) + 5));
    for (int c = 0; c <= 20; ++c) {
        EXPECT_EQ(fx.Alpha(0, c), 255) << c;
        EXPECT_EQ(fx.Alpha(1, c), 255) << c;
        EXPECT_EQ(fx.Alpha(2, c), 0) << c;
    }
    EXPECT_FLOAT_EQ(fx.cleaner.sum, 42.0f);
    fx.cleaner.mode = "square";
    EXPECT_FALSE(fx.cleaner.Brush(Rub, fx.X(0), fx.Y(5)));
}

TEST(CCleaner, HalfCleanedPictureSurvivesSaveAndRestore)
{
    EngineSrand(7);
    TValues saved{{"up", "true"}, {"radius", "30"}};
    TCleanerFixture first(saved);
    for (int col = 2; col <= 10; col += 4)
        first.cleaner.Brush(RubAndMark, first.X(col), first.Y(5));
    first.cleaner.SaveToValues(saved);
    ASSERT_GT(first.cleaner.sum, 5);
    EXPECT_EQ(saved["sum"], Format("%f", static_cast<double>(first.cleaner.sum)));
    EXPECT_EQ(saved["mark"], std::to_string(static_cast<int>(first.cleaner.markCount)));

    // Restored elsewhere on the canvas: the strokes land on the points they pick.
    TCleanerFixture second(saved, TVec2(640, 384));
    int count = 0;
    EXPECT_GE(second.cleaner.sum, first.cleaner.sum);
    // At most one stroke (radius 30: 7 × 7 points of at most 128) beyond it.
    EXPECT_LT(second.cleaner.sum, first.cleaner.sum + 49 * 128 / 255.0f);
    EXPECT_NEAR(second.cleaner.AlphaSum(count), second.cleaner.sum, 0.5f);
    EXPECT_GE(second.cleaner.markCount, first.cleaner.markCount);
    int marked = 0;
    for (int r = 0; r <= 10; ++r)
        for (int c = 0; c <= 20; ++c)
            marked += CCleaner::CellMarked(second.At(r, c));
    EXPECT_EQ(static_cast<float>(marked), second.cleaner.markCount);
}

TEST(CCleaner, SavedValuesAreWholeMarksAndSixDecimals)
{
    CCleaner cleaner(nullptr, "c");
    cleaner.markCount = 12.0f;
    cleaner.sum = 3.5f;
    TValues values{{"sum", "old"}};
    cleaner.SaveToValues(values);
    EXPECT_EQ(values, (TValues{{"mark", "12"}, {"sum", "3.500000"}}));
}

TEST(CCleaner, ValueLoadFlagsShapeThePicture)
{
    // A marked or shining picture starts its measure at the alpha sum: the
    // whole picture (231 points) when clean, nothing while dirty.
    struct {
        TValues flags;
        int alpha;
        int stage;
        float markCount, shiningCount;
    } cases[] = {
        {{}, 0, 0, 0, 0},
        {{{"done", "true"}}, 255, 0, 0, 0},
        {{{"staged", "true"}, {"done", "true"}}, 128, 1, 0, 0},
        {{{"staged", "true"}, {"clear", "true"}}, 0, 0, 0, 0},
        {{{"done", "true"}, {"marked", "true"}}, 255, 0, 231, 0},
        {{{"marked", "true"}}, 0, 0, 0, 0},
        {{{"done", "true"}, {"shining", "true"}}, 255, 4, 0, 231},
        {{{"shining", "true"}}, 0, 4, 0, 0},
    };
    for (auto& c : cases) {
        TValues values = c.flags;
        values["up"] = "true";
        TCleanerFixture fx(values);
        EXPECT_EQ(fx.Alpha(3, 4), c.alpha) << values.size();
        EXPECT_EQ(CCleaner::Stage(fx.At(3, 4)), c.stage) << values.size();
        EXPECT_FLOAT_EQ(fx.cleaner.markCount, c.markCount) << values.size();
        EXPECT_FLOAT_EQ(fx.cleaner.shiningCount, c.shiningCount) << values.size();
    }
    TCleanerFixture fx(TValues{{"up", "true"}});
    EXPECT_EQ(fx.cleaner.mode, "circle");
    EXPECT_FLOAT_EQ(fx.cleaner.prec, 0.85f);
    EXPECT_FLOAT_EQ(fx.cleaner.taskPrec, 128 / 255.0f * 0.85f);
    EXPECT_TRUE(fx.cleaner.autoFade);
}

// The glow pass draws additively and leaves the picture in blend mode 0,
// whatever mode it had before (both cleaners).
TEST(CCleaner, GlowPassEndsInBlendModeZero)
{
    TRender::Create();
    TCleanerFixture fx(TValues{{"up", "true"}});
    CLayeredCleaner layered(nullptr, "layered");
    layered.SetTexture(TSafePointer<TTexture*>(&fx.texture));
    TValues values{{"up", "true"}, {"cells_x", "4"}, {"cells_y", "4"}};
    layered.LoadFromValues(values);
    for (CCleaner* c : {static_cast<CCleaner*>(&fx.cleaner), static_cast<CCleaner*>(&layered)}) {
        c->GetSprite()->SetBlendMode(2);
        c->shine.Set(1);
        c->Render();
        EXPECT_EQ(c->GetSprite()->blendMode, 0);
    }
    TRender::Destroy();
}

TEST(CCleaner, ElementLoadBrushesInCircles)
{
    TTexture texture{200, 100, kTextureManaged};
    CCleaner cleaner(nullptr, "c");
    cleaner.SetTexture(TSafePointer<TTexture*>(&texture));
    TXmlNode node("MODEL");
    node.AddAttribute("up", "true");
    node.AddAttribute("radius", "12.7");
    node.AddAttribute("cells_x", "4");
    node.Flush();
    cleaner.LoadCells(node);
    EXPECT_EQ(cleaner.radius, 12);
    EXPECT_FLOAT_EQ(cleaner.prec, 0.8f);
    EXPECT_TRUE(cleaner.Brush(Rub, 0, 0));
    EXPECT_GT(cleaner.sum, 0);
}

TEST(CCleaner, ClearFadesEveryPointByHalfTheElapsedMilliseconds)
{
    TFakeClock clock;
    TCleanerFixture fx(TValues{{"up", "true"}});
    fx.cleaner.SetPointColour(2, 2, CCleaner::White(200));
    fx.cleaner.Clear();
    fx.cleaner.Clear();
    EXPECT_EQ(fx.cleaner.radius, 10);
    clock.now += 200;
    fx.cleaner.Update(0.2f);
    EXPECT_EQ(fx.Alpha(0, 0), 100);
    EXPECT_EQ(fx.Alpha(2, 2), 255);
    clock.now += 1000;
    fx.cleaner.Update(0.1f);
    EXPECT_FALSE(fx.cleaner.fadeActive);
    EXPECT_EQ(fx.Alpha(0, 0), 255);
}

TEST(CCleaner, AlphaAtReadsTheGridPointUnderAPosition)
{
    TCleanerFixture fx(TValues{{"up", "true"}});
    fx.cleaner.SetPointColour(5, 0, CCleaner::White(77));
    fx.cleaner.SetPointColour(5, 3, CCleaner::White(99));
    struct {
        int x, y, alpha;
    } cases[] = {
        {fx.X(3) + 2, fx.Y(5) + 2, 99},
        {fx.X(0) - 9, fx.Y(5), 77},   // less than a cell to the left: column 0
        {fx.X(0) - 11, fx.Y(5), 0},
        {fx.X(0), fx.Y(10) + 20, 0},
    };
    for (auto& c : cases) {
        int p[2] = {c.x, c.y};
        EXPECT_EQ(fx.cleaner.GetAlphaAt(p), c.alpha) << c.x << "," << c.y;
    }
}

TEST(CLayeredCleaner, WithoutLayersMarksAndStrokesStillWork)
{
    TTexture texture{200, 100, kTextureManaged};
    CLayeredCleaner cleaner(nullptr, "c");
    cleaner.SetTexture(TSafePointer<TTexture*>(&texture));
    TValues values{{"up", "true"}, {"id", "pic"}};
    cleaner.LoadFromValues(values);
    EXPECT_EQ(cleaner.bubbleGrid, nullptr);
    EXPECT_EQ(cleaner.blurGrid, nullptr);
    EXPECT_TRUE(cleaner.Brush(RubAndMark, 0, 0));
    EXPECT_GT(cleaner.markCount, 0);
    cleaner.shine.Set(1);
    cleaner.Render();
}

TEST(CCleaner, ASumItsStrokesNeverReachStopsTheRestoreAtBoundedWork)
{
    // Every stroke of a radius wider than the picture covers the whole
    // 257 x 257 grid, and task strokes stop at the task level, below the
    // sum: two rounds of them would stroke its points 8.7e9 times.
    EngineSrand(7);
    testing::internal::CaptureStderr();
    TCleanerFixture wide({{"up", "true"}, {"staged", "true"}, {"radius", "10000"}, {"sum", "60000"},
                          {"cells_x", "256"}, {"cells_y", "256"}});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("model cleaner: the restore of its sum 60000 stops after"), std::string::npos) << said;
    EXPECT_GT(wide.cleaner.sum, 0);
}
