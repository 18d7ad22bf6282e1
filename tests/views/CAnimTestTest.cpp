#include <gtest/gtest.h>

#include "scene/dynamic/CDynamicObject.h"
#include "tests/views/PuzzleTestSupport.h"
#include "views/effects/CAnimTest.h"

// The demo door: "A" swings it in over ten frames and does not loop.
TEST(CAnimTest, PlaysTheMeshAnimationAt25MsAFrameAndStartsItAgainAtItsEnd)
{
    TPuzzleRig rig;
    CAnimTest player("room/");
    CDynamicObject* door = player.GetObject();
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->frameTime, CAnimTest::kFrameMs);
    EXPECT_FALSE(player.Play("fly"));
    ASSERT_TRUE(player.Play("A"));
    std::vector<int64_t> frames;
    for (int i = 0; i < 30; ++i) {
        player.Update(0.025f);
        frames.push_back(door->GetCurrentFrame());
        EXPECT_FALSE(player.IsDone());
    }
    // Through its frames in about 0.25 s, then from the start again.
    int restarts = 0;
    for (size_t i = 1; i < frames.size(); ++i)
        restarts += frames[i] < frames[i - 1];
    EXPECT_GE(restarts, 2) << ::testing::PrintToString(frames);
    EXPECT_GE(*std::max_element(frames.begin(), frames.end()), 8) << ::testing::PrintToString(frames);
    EXPECT_EQ(door->GetCurrentAnimation(), door->FindAnimation("A"));
}
