/*
 * Tests the burst that plays over a puzzle's view when the puzzle is finished. Finish starts it
 * and CurrentMiniFinish points to it; the game's updates drive it, and its end completes the
 * puzzle.
 */
#include <gtest/gtest.h>

#include "animation/CAnimator.h"
#include "views/effects/CMiniFinish.h"
#include "tests/views/PuzzleTestSupport.h"

TEST(CMiniFinish, SourcesSpanTheWholePuzzleView)
{
    TPuzzleRig rig;
    CMiniGame* game = rig.MakePuzzle(kPuzzleScript);
    game->Finish();
    ASSERT_NE(CurrentMiniFinish, nullptr);
    EXPECT_TRUE(CurrentMiniFinish->IsKindOf(CScriptEffect::ClassId()));
    CAnimator& burst = *CurrentMiniFinish->GetAnimator();
    for (const char* source : {"part", "part2", "part3", "part11", "part10"}) {
        EXPECT_EQ(burst.GetVector(std::string(source) + ".src.top_left"), TVec2(0, 0)) << source;
        EXPECT_EQ(burst.GetVector(std::string(source) + ".src.bot_right"), TVec2(800, 600)) << source;
    }
}

TEST(CMiniFinish, BurstWhoseParticlesAreGoneEarlyStillLastsHalfASecond)
{
    TPuzzleRig rig;
    // An animation without particles leaves only the minimum time to keep the burst alive. The
    // file is written before Finish starts the burst.
    rig.WriteAsset("effects/mini_finish.xml", R"(<ANIMATOR><ANIMATION name="start"/></ANIMATOR>)");
    CMiniGame* game = rig.MakePuzzle(kPuzzleScript);
    game->Finish();
    // Four steps of 0.125 make exactly 0.5 s, and the burst still runs; the fifth ends it.
    for (int i = 0; i < 4; ++i)
        game->Update(0.125f);
    ASSERT_NE(CurrentMiniFinish, nullptr);
    EXPECT_FALSE(CurrentMiniFinish->IsDone());
    EXPECT_FALSE(game->IsDone());
    game->Update(0.125f);
    EXPECT_TRUE(game->IsDone());
    EXPECT_EQ(rig.Count("effect CMiniFinish over room ends"), 1);
    // The global goes with the effect, not with its end action.
    EXPECT_NE(CurrentMiniFinish, nullptr);
    game->Update(0.125f);
    EXPECT_EQ(CurrentMiniFinish, nullptr);
}

TEST(CMiniFinish, ViewNameWithAQuoteIsQueuedAsOneQuotedArgument)
{
    TPuzzleRig rig;
    // The completion is queued as script text with the name in single quotes, so an unescaped
    // quote in the name would end the argument early.
    const std::string xml = std::string("<MINI name=\"o'neil\" type=\"child\">") + kPuzzleScript + "</MINI>";
    auto make = [&rig, &xml] {
        TElement element(xml);
        return SafeCast<CMiniGame>(rig.quest->CreateView(*element));
    };
    CMiniGame* game = make();
    game->Finish();
    // Closing during the burst queues the completion, which outlives the deleted view.
    game->OnClose();
    delete game;
    // The queued text runs as the view is made again and completes it.
    CMiniGame* again = make();
    EXPECT_TRUE(again->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady o'neil -> true"), 1);
}
