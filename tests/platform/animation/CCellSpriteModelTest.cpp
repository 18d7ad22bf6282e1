/*
 * Loads cell, back and hog sprite models from animator XML written into a render sandbox and
 * compares the sprites they build with the attributes given. Pictures and XML have to be written
 * before the animator loads them. SafeCast then yields the concrete model type, and a null from it
 * stops the test before any member is read.
 */
#include <gtest/gtest.h>

#include "animation/CCellSpriteModel.h"
#include "animation/CHogSpriteModel.h"
#include "engine/render/TCellSprite.h"
#include "tests/engine/render/RenderTestSupport.h"

TEST(CCellSpriteModel, MaskSamplesThirdsOfTheRectangle)
{
    TRenderSandbox render;
    // Opaque only in the three left columns.
    render.WritePng("cells.png", 9, 9, [](int x, int) { return x < 3 ? 0xFFFFFFFFu : 0xFFFFFF00u; });
    render.sandbox.Dir().Write("assets/c.xml", R"(<ANIMATOR>
        <MODEL type="cell_sprite" id="auto" texture="cells" auto_load="true"/>
        <MODEL type="cell_sprite" id="later" texture="cells" cells_x="3" cells_y="1"/>
        <MODEL type="back_sprite" id="back"/></ANIMATOR>)");
    CAnimator animator;
    animator.Load("c.xml", false);
    auto* cells = SafeCast<CCellSpriteModel>(animator.GetModel("auto"));
    ASSERT_NE(cells, nullptr);
    EXPECT_TRUE(cells->loaded);
    // With no cells_x or cells_y the grid is 2 × 2 cells, hence three points a side.
    ASSERT_EQ(cells->GetCellSprite()->GetGrid().size(), 3u);
    // Each point takes its alpha from its own third of the 9-pixel width (columns 0-2, 3-5, 6-8),
    // so only j = 0 meets opaque pixels. The sample sits in the top byte of the user value.
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j)
            EXPECT_EQ(static_cast<uint32_t>(cells->GetCellSprite()->GetPoint(i, j)->GetUserValue()) >> 24,
                      j == 0 ? 255u : 0u)
                << i << "," << j;
    auto* later = SafeCast<CCellSpriteModel>(animator.GetModel("later"));
    ASSERT_NE(later, nullptr);
    EXPECT_FALSE(later->loaded);
    // Without auto_load the XML node is kept until LoadDeferred builds the 3 × 1 grid from it and
    // drops it.
    ASSERT_NE(later->savedNode, nullptr);
    later->LoadDeferred();
    EXPECT_EQ(later->savedNode, nullptr);
    EXPECT_EQ(later->GetCellSprite()->GetCellsX(), 3);
    EXPECT_EQ(later->GetCellSprite()->GetCellsY(), 1);
    std::map<std::string, std::string> values{{"id", "tile"}, {"cells_x", "4"}};
    later->LoadFromValues(values);
    EXPECT_EQ(later->id, "tile");
    // The values hold no cells_y, so it goes back to 2 instead of keeping the 1 loaded before.
    EXPECT_EQ(later->GetCellSprite()->GetCellsY(), 2);
    auto* back = SafeCast<CBackSpriteAnimModel>(animator.GetModel("back"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->pos.Get(), TVec2(640, 384));
    EXPECT_TRUE(back->IsKindOf(CSpriteAnimModel::ClassId()));
}

TEST(CHogSpriteModel, StateOneStartsTheFoldAndStopsFollowingHandles)
{
    TRenderSandbox render;
    render.WritePng("item.png", 8, 8, [](int, int) { return 0xFFFFFFFFu; });
    render.sandbox.Dir().Write("assets/h.xml", R"(<ANIMATOR>
        <MODEL type="hog_sprite" id="item" texture="item" x="50" y="50" particle_texture="dot"/></ANIMATOR>)");
    CAnimator animator;
    animator.Load("h.xml", false);
    auto* hog = SafeCast<CHogSpriteModel>(animator.GetModel("item"));
    ASSERT_NE(hog, nullptr);
    EXPECT_EQ(hog->particleTexture, "dot");
    hog->state.Set(1);
    animator.Update(0.1f);
    EXPECT_EQ(hog->state.Get(), 2);
    EXPECT_EQ(hog->GetHogSprite()->foldMode, 1);
    hog->pos.Set(TVec2(500, 500));
    hog->progress.Set(0.5f);
    animator.Update(0.1f);
    // Once folding, the update hands progress on as foldAmount but no longer copies pos, so x
    // stays at 50.
    EXPECT_EQ(hog->GetSprite()->x, 50);
    EXPECT_EQ(hog->GetHogSprite()->foldAmount, 0.5f);
    EXPECT_TRUE(hog->IsParticlesDone());
    animator.Render();
}
