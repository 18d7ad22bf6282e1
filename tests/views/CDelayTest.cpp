/*
 * Checks that a delayed script text runs once when its time is up, or is left as a message for the
 * room if the delay is finished early. The outcome is read from the rig's log, where the two cases
 * leave different lines.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/data/TXmlNode.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/views/GameRigs.h"
#include "views/effects/CDelay.h"

namespace {
// Matches whole log lines, so a longer line containing the text is not counted.
int Count(const std::vector<std::string>& log, const std::string& line)
{
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}
} // namespace

TEST(CDelay, DelayOfZeroRunsItsTextInTheFirstUpdate)
{
    TRoomRig rig;
    rig.LoadRoom("");
    CDelay delay(rig.quest.get(), "PlaySound('now')", 0);
    delay.Update(0);
    EXPECT_TRUE(delay.IsDone());
    EXPECT_TRUE(rig.Logged("sound now"));
}

TEST(CDelay, RunsOnceTheTimeHasPassedAndNotAgainWhenCutShort)
{
    TRoomRig rig;
    rig.LoadRoom("");
    CDelay delay(rig.quest.get(), "PlaySound('later')", 1.0f);
    delay.Update(0.6f);
    EXPECT_FALSE(delay.IsDone());
    EXPECT_FALSE(rig.Logged("sound later"));
    // The steps add up to 1.2 s and pass the 1.0 s limit here, not at 0.6 s.
    delay.Update(0.6f);
    EXPECT_TRUE(delay.IsDone());
    delay.OnFinish();
    EXPECT_EQ(Count(rig.log, "sound later"), 1);
    EXPECT_EQ(Count(rig.log, "effect CDelay leaves its text for room"), 0);
}

TEST(CDelay, CutShortLeavesExactlyOneMessageForItsView)
{
    TRoomRig rig;
    // No view yet: the one current when it is cut short takes the message.
    rig.quest->AddEffect(new CDelay(rig.quest.get(), "PlaySound('late')", 5));
    rig.LoadRoom("");
    rig.quest->GetEffects().Update(1);
    auto* delay = rig.quest->GetEffects().At(0);
    delay->OnFinish();
    delay->OnFinish();
    EXPECT_TRUE(delay->IsDone());
    // This finishes the delay a third time, still with one message; the list is empty afterwards,
    // so the pointer is not used again.
    rig.quest->FinishEffects();
    EXPECT_EQ(Count(rig.log, "effect CDelay leaves its text for room"), 1);
    EXPECT_FALSE(rig.Logged("sound late"));
    EXPECT_TRUE(rig.quest->GetEffects().Empty());
}
