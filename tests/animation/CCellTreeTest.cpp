#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animation/CAnimator.h"
#include "animation/CCellTree.h"
#include "animation/CSpriteLeaf.h"
#include "engine/render/TCellSprite.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"
#include "engine/util/TRandom.h"
#include "tests/support/TestSupport.h"

namespace {
// An animator loaded from one ANIMATOR element whose tree named "tree" gets a
// picture of w × h (no device: only its size matters) before its cells load.
struct TTreeScene {
    TSandbox box;
    CAnimator animator;
    TTexture picture;
    CCellTree* tree = nullptr;

    TTreeScene(int w, int h, const std::string& content) : picture(w, h, kTextureManaged)
    {
        box.Dir().Write("assets/t.xml", "<ANIMATOR>" + content + "</ANIMATOR>");
        animator.Load("t.xml", false);
        // No class id of its own: it answers as a cell sprite model.
        CAnimModel* model = animator.GetModel("tree");
        if (!SafeCast<CCellSpriteModel>(model))
            return;
        tree = static_cast<CCellTree*>(model);
        tree->SetTexture(TSafePointer<TTexture*>(&picture));
        tree->LoadDeferred();
    }
    TCellPoint& Point(int row, int column) { return *tree->GetCellSprite()->GetPoint(row, column); }
};
} // namespace

TEST(CCellTree, AmplitudeIsDrawnAtLoadThenAfterEveryFullTurn)
{
    EngineSrand(11);
    std::vector<float> draws{RandomFloat(10, 20)};
    for (int i = 0; i < 2; ++i)
        draws.push_back(RandomFloat(0, 20));
    EngineSrand(11);
    TTreeScene scene(32, 32, R"(<MODEL type="cell_tree" id="tree" ampl="20"/>)");
    ASSERT_NE(scene.tree, nullptr);
    EXPECT_EQ(scene.tree->ampl, 20);
    EXPECT_EQ(scene.tree->amplitude, draws[0]);
    EXPECT_GE(scene.tree->amplitude, 10);
    scene.tree->Update(0);
    EXPECT_EQ(scene.tree->GetPhase(), 0) << "no step on dt 0";
    size_t drawn = 1;
    // Speed 2: turns end at steps 32 (phase 6.4) and 63 (phase 12.6).
    for (int step = 1; step <= 70; ++step) {
        float before = scene.tree->GetPhase();
        scene.tree->Update(0.1f);
        if (static_cast<int>(scene.tree->GetPhase() / 6.2831853f) > static_cast<int>(before / 6.2831853f))
            ++drawn;
        ASSERT_LT(drawn, draws.size() + 1);
        EXPECT_EQ(scene.tree->amplitude, draws[drawn - 1]) << "step " << step;
    }
    EXPECT_EQ(drawn, 3u);
    EXPECT_NEAR(scene.tree->GetPhase(), 14, 1e-3);
}

TEST(CCellTree, RowsSwayByFallingWeightsAndLessToTheRight)
{
    // phase, then the sway of the top row in amplitudes (left is negative).
    const struct {
        float phase;
        float topRow;
    } cases[] = {{kPi / 2, -1.0f}, {3 * kPi / 2, 2.0f / 3.0f}};
    const float weights[5] = {1, 9.0f / 16, 1.0f / 4, 1.0f / 16, 0};
    for (const auto& c : cases) {
        TTreeScene scene(32, 64, R"(<MODEL type="cell_tree" id="tree" ampl="20" x="300" y="200"
                                           cells_x="1" cells_y="4"/>)");
        ASSERT_NE(scene.tree, nullptr);
        scene.tree->amplitude = 12;
        scene.tree->arg.Set(c.phase - 0.02f);
        scene.tree->Update(0.01f);
        ASSERT_NEAR(scene.tree->GetPhase(), c.phase, 1e-5);
        EXPECT_EQ(scene.tree->amplitude, 12) << "no turn completed";
        for (int row = 0; row <= 4; ++row) {
            for (int column = 0; column <= 1; ++column) {
                TCellPoint& p = scene.Point(row, column);
                EXPECT_EQ(p.restX, column ? 16 : -16);
                EXPECT_EQ(p.restY, -32 + 16 * row);
                EXPECT_NEAR(p.x - p.restX, 12 * c.topRow * weights[row], 1e-4) << c.phase << " row " << row;
                EXPECT_EQ(p.y, p.restY);
                // The drawn vertex follows the point, through the model's place on the canvas.
                EXPECT_NEAR(scene.tree->GetSprite()->bufferData[p.vertexIndex[0]].x, 300 + p.x, 1e-3);
            }
        }
    }
}

TEST(CCellTree, LeavesHangOnTheNearestCanvasPointFirstOfTies)
{
    // Tree at (100, 200), 64 × 64 in 2 × 2 cells: point columns at x 68, 100,
    // 132 and rows at y 168, 200, 232 on the canvas.
    const struct {
        float x, y;
        int row, column;
    } cases[] = {
        {84, 168, 0, 0},   // between (0,0) and (0,1)
        {100, 216, 1, 1},  // between (1,1) and (2,1)
        {116, 216, 1, 1},  // the middle of a cell: four ties
        {70, 170, 0, 0},   // top left on the canvas, far from the grid's own origin
        {140, 240, 2, 2},
    };
    std::string models;
    std::string links;
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string id = "leaf" + std::to_string(i);
        models += "<MODEL type=\"leaf\" id=\"" + id + "\" x=\"" + std::to_string(cases[i].x) + "\" y=\"" +
                  std::to_string(cases[i].y) + "\"/>";
        links += "<LEAF name=\"" + id + ".pos\" angle=\"" + id + ".arg\"/>";
    }
    TTreeScene scene(64, 64, models + R"(<MODEL type="cell_tree" id="tree" ampl="30" x="100" y="200">)" + links +
                                 R"(<LEAF name="missing.pos" angle="leaf0.arg"/><LEAF name="leaf0.pos" angle="leaf0"/>
                                    <FRONT name="leaf1"/><FRONT name="nobody"/></MODEL>)");
    ASSERT_NE(scene.tree, nullptr);
    // The unresolved LEAF is skipped; the one without an angle handle is still carried.
    ASSERT_EQ(scene.tree->leaves.size(), std::size(cases) + 1);
    EXPECT_EQ(scene.tree->leaves.back()->angle.GetRaw(), nullptr);
    EXPECT_EQ(scene.animator.GetModelAt(scene.animator.GetModelCount() - 1)->GetName(), "leaf1");
    auto link = scene.tree->leaves.begin();
    for (const auto& c : cases) {
        EXPECT_EQ((*link)->row, c.row) << c.x << "," << c.y;
        EXPECT_EQ((*link)->column, c.column) << c.x << "," << c.y;
        EXPECT_EQ((*link)->position->Get(), TVec2(c.x, c.y)) << "binding does not move the leaf";
        ++link;
    }
    scene.tree->arg.Set(1.0f);
    scene.tree->Update(0.1f);
    link = scene.tree->leaves.begin();
    for (const auto& c : cases) {
        TCellPoint& p = scene.Point(c.row, c.column);
        if (c.row == 0) {
            EXPECT_NE(p.x, p.restX) << "the top row sways";
        }
        EXPECT_NEAR((*link)->position->Get().x, c.x + (p.x - p.restX), 1e-4);
        EXPECT_EQ((*link)->position->Get().y, c.y);
        EXPECT_NEAR((*link)->angle->Get(), 1.2f, 1e-6);
        ++link;
    }
    // A carried model that goes, and points that go with a smaller grid, are
    // no longer reached; the other leaves still follow.
    scene.animator.RemoveModel("leaf0", true);
    scene.tree->cellsX = scene.tree->cellsY = 1;
    scene.tree->Rebuild();
    scene.tree->Update(0.1f);
    EXPECT_EQ(scene.tree->leaves.front()->position.GetRaw(), nullptr);
    EXPECT_NEAR(scene.animator.GetVector("leaf3.pos").x, 70 + (scene.Point(0, 0).x - scene.Point(0, 0).restX), 1e-4);
    EXPECT_EQ(scene.animator.GetVector("leaf4.pos"), TVec2(140, 240)) << "row 2 is gone";
}
