/*
 * Drives a sprite fader with fixed 0.1 s updates and compares its diagonals, corner alphas and
 * flags with numbers worked out by hand. Each test builds a TFaderScene, which writes an animator
 * file into the sandbox, loads it and looks up the fader by id. StartFade has to come before
 * Update for anything to move, and the end of a fade is then read through TakeFadeDone.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "animation/CAnimator.h"
#include "animation/CSpriteFader.h"
#include "engine/render/TCellSprite.h"
#include "engine/render/TRender.h"
#include "tests/support/TestSupport.h"

namespace {
// A fader loaded from a MODEL element (no picture: only the grid matters here).
struct TFaderScene {
    // Declared before the animator, so it is built first and destroyed last.
    TSandbox box;
    CAnimator animator;
    // Looked up by id after loading; each test asserts that it is not null before going on.
    CSpriteFader* fader = nullptr;

    explicit TFaderScene(const std::string& attributes)
    {
        box.Dir().Write("assets/f.xml", "<ANIMATOR><MODEL type=\"sprite_fader\" id=\"f\" " + attributes +
                                            "/></ANIMATOR>");
        animator.Load("f.xml", false);
        fader = SafeCast<CSpriteFader>(animator.GetModel("f"));
    }
    // Takes the opacity from the top byte of the point's colour and checks on the way that color
    // and baseColor agree. Row and column count grid points, not cells, so two cells give 0 to 2.
    int Alpha(int row, int column) const
    {
        TCellPoint* p = fader->GetCellSprite()->GetPoint(row, column);
        EXPECT_EQ(p->color, p->baseColor);
        return static_cast<int>(p->color >> 24);
    }
};
} // namespace

TEST(CSpriteFader, DiagonalsOfATwoByTwoGridRunFromTheTopLeftCorner)
{
    // Two cells each way have three points each way, which makes 3 + 3 - 1 = 5 diagonals; on
    // diagonal d, column + row is d.
    TFaderScene scene(R"(auto_load="true" cells_x="2" cells_y="2" speed_fade="1" speed_move="1")");
    ASSERT_NE(scene.fader, nullptr);
    // (column, row) per diagonal.
    const std::vector<std::vector<std::pair<int, int>>> expected = {
        {{0, 0}}, {{1, 0}, {0, 1}}, {{2, 0}, {1, 1}, {0, 2}}, {{2, 1}, {1, 2}}, {{2, 2}}};
    std::vector<std::vector<std::pair<int, int>>> actual;
    for (const FadeDiagonal& d : scene.fader->diagonals) {
        EXPECT_FALSE(d.active);
        actual.emplace_back();
        for (const FadePoint& p : *d.points) {
            EXPECT_EQ(p.alpha, 255);
            actual.back().emplace_back(p.column, p.row);
        }
    }
    EXPECT_EQ(actual, expected);
    EXPECT_TRUE(scene.fader->nextDiagonal == scene.fader->diagonals.begin());
}

TEST(CSpriteFader, FadesDiagonalByDiagonalAndReportsDoneOnce)
{
    // 10 diagonals a second and 1000 alpha a second, in steps of 0.1 s: a
    // diagonal starts every step from the second on and loses 100 a step.
    TFaderScene scene(R"(auto_load="true" cells_x="2" cells_y="2" speed_fade="1000" speed_move="10")");
    ASSERT_NE(scene.fader, nullptr);
    scene.fader->Update(0.1f);
    EXPECT_EQ(scene.fader->moveProgress, 0) << "idle until started";
    scene.fader->StartFade();
    for (int step = 1; step <= 9; ++step) {
        scene.fader->Update(0.1f);
        for (int row = 0; row <= 2; ++row) {
            for (int column = 0; column <= 2; ++column) {
                // The diagonal's index is row + column, and index 0 starts at step 2. Point (1, 1)
                // starts at step 4 and shows 155, then 55 at step 5, then 0 at step 6, where 255 -
                // 300 is held at 0.
                int started = row + column + 2;
                int alpha = step < started ? 255 : std::max(255 - 100 * (step - started + 1), 0);
                EXPECT_EQ(scene.Alpha(row, column), alpha) << "step " << step << " at " << column << "," << row;
            }
        }
        // The corner is out after step 8; the next update sees it.
        EXPECT_EQ(scene.fader->fading, step < 9) << step;
        EXPECT_EQ(scene.fader->fadeDone, step == 9) << step;
    }
    // Taking the flag clears it, so the second call has nothing to report.
    EXPECT_TRUE(scene.fader->TakeFadeDone());
    EXPECT_FALSE(scene.fader->TakeFadeDone());
}

TEST(CSpriteFader, ProgressRestartsFromZeroWhenADiagonalStarts)
{
    // 7 a second in steps of 0.1: 0.7, 1.4, start (0.7), 1.4, start; an
    // excess carried over would start the second diagonal one step sooner.
    TFaderScene scene(R"(auto_load="true" cells_x="1" cells_y="1" speed_fade="1" speed_move="7")");
    ASSERT_NE(scene.fader, nullptr);
    scene.fader->StartFade();
    std::vector<int> startedAt;
    for (int step = 1; step <= 7; ++step) {
        scene.fader->Update(0.1f);
        // At 1 alpha a second no diagonal can fade out within 0.7 s, so this count only grows, and
        // a growth marks a start.
        int active = 0;
        for (const FadeDiagonal& d : scene.fader->diagonals)
            active += d.active;
        if (active > static_cast<int>(startedAt.size()))
            startedAt.push_back(step);
    }
    EXPECT_EQ(startedAt, (std::vector<int>{3, 5, 7}));
}

TEST(CSpriteFader, CellsLoadedLaterAreFadedAndNoCellsEndAtOnce)
{
    TFaderScene scene(R"(cells_x="3" speed_fade="1000" speed_move="10")");
    ASSERT_NE(scene.fader, nullptr);
    EXPECT_TRUE(scene.fader->diagonals.empty());
    EXPECT_EQ(scene.fader->savedNode, nullptr) << "a fader keeps no copy of its element";
    scene.fader->StartFade();
    scene.fader->Update(0.1f);
    EXPECT_TRUE(scene.fader->TakeFadeDone()) << "nothing to fade";

    std::map<std::string, std::string> values{{"cells_x", "1"}, {"cells_y", "1"}};
    // The new cells_x replaces the 3, giving 1 + 1 + 1 = 3 diagonals, while the speeds from the
    // element still apply.
    scene.fader->LoadFromValues(values);
    scene.fader->StartFade();
    EXPECT_EQ(scene.fader->diagonals.size(), 3u);
    for (int step = 0; step < 3; ++step)
        scene.fader->Update(0.1f);
    // Diagonal 0 starts at step 2 and has lost 2 × 100 after step 3; diagonal 2 would start only
    // at step 4.
    EXPECT_EQ(scene.Alpha(0, 0), 55);
    EXPECT_EQ(scene.Alpha(1, 1), 255);
}
