/*
 * Follows a talk bubble from SetText through fade-in, reading time and fade-out, stepping it with
 * Update and reading its opacity from the animator. Being idle means the reading time is over, not
 * that the bubble is gone. The fixture supplies the animator file and one string entry before a
 * test builds its effect.
 */
#include <gtest/gtest.h>

#include "tests/ui/DialogTestEnv.h"
#include "views/effects/CCharacterEffect.h"

namespace {

// A bubble, its text and a pivot at (300, 200) that moves both.
const char* const kCharacter = R"(<ANIMATOR>
  <MODEL type="talk_bubble" id="bubble"/>
  <MODEL type="text" id="bubble_text" w="200" h="60"/>
  <MODEL type="v2_comm_handle" id="bubble_pivot" x="300" y="200">
    <HNDLE name="bubble.pos"/><HNDLE name="bubble_text.pos"/>
  </MODEL>
</ANIMATOR>)";

class CCharacterEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.WriteAsset("effects/character.xml", kCharacter);
        env.strings.Insert("hello", "Hello there");
    }
    static float Alpha(CCharacterEffect& e) { return e.GetAnimator().GetFloat("bubble.trans"); }
    TDialogTestEnv env;
};

} // namespace

TEST_F(CCharacterEffectTest, TextWithoutAnEntryIsNeverShown)
{
    CCharacterEffect bubble("effects/character.xml", 800, 350, false);
    EXPECT_FALSE(bubble.SetText("no_such_key", 3));
    EXPECT_TRUE(bubble.IsIdle());
    EXPECT_TRUE(bubble.IsBubbleHidden());
    EXPECT_TRUE(bubble.IsBubbleTransparent());
    EXPECT_EQ(bubble.GetAnimator().GetVector("bubble_pivot.h"), TVec2(800, 350));
}

TEST_F(CCharacterEffectTest, BubbleFadesInStaysAndWithAutoHideFadesOut)
{
    // Zero coordinates keep the pivot of the file, where 800 and 350 in the test above replaced
    // it.
    CCharacterEffect bubble("effects/character.xml", 0, 0, true);
    EXPECT_EQ(bubble.GetAnimator().GetVector("bubble_pivot.h"), TVec2(300, 200));   // from the file
    ASSERT_TRUE(bubble.SetText("hello", 1.0f));
    EXPECT_FALSE(bubble.IsIdle());
    bubble.Update(0.1f);
    EXPECT_FLOAT_EQ(Alpha(bubble), 0);   // the step shows where the fade stood
    bubble.Update(0.1f);
    EXPECT_NEAR(Alpha(bubble), 0.1f / 0.35f, 1e-5);
    // The fourth step brings the time to 0.4 s, past the 0.35 s fade, so the bubble shows its end
    // value 1 and not 0.3 / 0.35.
    for (int i = 0; i < 2; ++i)
        bubble.Update(0.1f);
    EXPECT_FLOAT_EQ(Alpha(bubble), 1);
    // The whole second is the reader's, counted from the fully shown bubble.
    for (int i = 0; i < 9; ++i)
        bubble.Update(0.1f);
    EXPECT_FALSE(bubble.IsIdle());
    EXPECT_FLOAT_EQ(Alpha(bubble), 1);
    // The tenth step since full opacity completes the 1.0 s; after nine, at 0.9 s, the bubble was
    // still busy.
    bubble.Update(0.1f);
    EXPECT_TRUE(bubble.IsIdle());
    EXPECT_FALSE(bubble.IsBubbleHidden());   // idle, but still fading out
    // Five steps make 0.5 s, which covers the 0.35 s fade and the one step by which the shown
    // value lags.
    for (int i = 0; i < 5; ++i)
        bubble.Update(0.1f);
    EXPECT_TRUE(bubble.IsBubbleHidden());
    EXPECT_TRUE(bubble.IsBubbleTransparent());
}

TEST_F(CCharacterEffectTest, WithoutAutoHideTheBubbleStaysUntilHidden)
{
    CCharacterEffect bubble("effects/character.xml", 800, 350, false);
    bubble.SetText("hello", 0.5f);
    // Two seconds far exceed fade-in plus 0.5 s of reading, so a bubble that hid itself would be
    // gone by now.
    for (int i = 0; i < 20; ++i)
        bubble.Update(0.1f);
    EXPECT_TRUE(bubble.IsIdle());
    EXPECT_FLOAT_EQ(Alpha(bubble), 1);
    bubble.StartBubbleFadeOut();
    bubble.Update(0.1f);
    bubble.Update(0.1f);
    EXPECT_NEAR(Alpha(bubble), 1 - 0.1f / 0.35f, 1e-5);
    // Called at an opacity of about 0.71, this must hide the bubble without another Update.
    bubble.HideBubbleAtOnce();
    EXPECT_TRUE(bubble.IsBubbleHidden());
    EXPECT_TRUE(bubble.IsBubbleTransparent());
}
