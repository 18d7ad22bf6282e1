/*
 * Drives the hint panel by hand through its fades, its change of text, its drawing and its layout,
 * and checks how visible and how finished it reports itself to be. Each test sets up a TPuzzleRig
 * before the panel, then moves time on with Advance or Update and reads the outcome from
 * TextAlpha, IsDone or the text model. The drawn transparency trails the fade by an update, so
 * some checks add an update of zero length or leave a little time to spare.
 */
#include <gtest/gtest.h>

#include "engine/text/CText.h"
#include "quest/ICollectPanel.h"
#include "tests/views/PuzzleTestSupport.h"

TEST(CMiniHint, FadesInOverHalfASecondAndIsTheOnePanel)
{
    TPuzzleRig rig;
    TTestStrings strings({{"roomhint", "Turn the tiles."}});
    {
        CMiniHint hint("roomhint");
        EXPECT_EQ(CurrentMiniHint, &hint);
        EXPECT_NEAR(hint.TextAlpha(), 0.0f, 0.01f);
        // The text model follows the fade one update behind.
        Advance(hint, 0.3f);
        // A fade of 0.5 s would stand at 0.6 after 0.3 s; the text shows 0.5, the value of 0.05 s
        // earlier.
        EXPECT_NEAR(hint.TextAlpha(), 0.5f, 0.01f);
        Advance(hint, 0.3f);
        EXPECT_NEAR(hint.TextAlpha(), 1.0f, 0.01f);
        EXPECT_FALSE(hint.IsDone());
    }
    // The inner block has ended, so the panel is destroyed by now and must have cleared the global
    // that named it.
    EXPECT_EQ(CurrentMiniHint, nullptr);
}

TEST(CMiniHint, SameTextOnlyRestartsTheFadeFromWhereThePanelStands)
{
    TPuzzleRig rig;
    CMiniHint hint("roomhint");
    Advance(hint, 0.25f);
    // Moves no time on, but lets the text catch up with the fade: 0.25 s of 0.5 s gives 0.5.
    hint.Update(0);
    const float half = hint.TextAlpha();
    EXPECT_NEAR(half, 0.5f, 0.01f);
    // A restart from zero would make the transparency drop below `half` in the next check.
    hint.SetText("roomhint");
    EXPECT_EQ(hint.GetShownText(), "roomhint");
    hint.Update(0);
    EXPECT_NEAR(hint.TextAlpha(), half, 0.01f);
    // The rest of the way takes the rest of the time (and one update for the text to follow).
    Advance(hint, 0.15f);
    // The second half needs 0.25 s: after 0.15 s the panel is still short of full, and 0.15 s more
    // ends 0.05 s past the fade.
    EXPECT_LT(hint.TextAlpha(), 0.99f);
    Advance(hint, 0.15f);
    EXPECT_NEAR(hint.TextAlpha(), 1.0f, 0.01f);
}

TEST(CMiniHint, HideTakesHalfASecondWhenFullyShownAndAQuarterWhenHalfShown)
{
    // The fade-out lasts as long as the panel is visible in proportion: full after 0.6 s, so 0.5 s
    // to hide; half after 0.25 s, so 0.25 s.
    const struct {
        float shownFor, hideTime;
    } cases[] = {{0.6f, 0.5f}, {0.25f, 0.25f}};
    for (const auto& c : cases) {
        TPuzzleRig rig;
        CMiniHint hint("roomhint");
        Advance(hint, c.shownFor);
        hint.Hide();
        Advance(hint, c.hideTime - 0.1f);
        EXPECT_FALSE(hint.IsDone()) << c.shownFor;
        EXPECT_GT(hint.TextAlpha(), 0.0f) << c.shownFor;
        // Adds up to 0.05 s more than the hide time, which leaves room for the text's lag.
        Advance(hint, 0.15f);
        EXPECT_TRUE(hint.IsDone()) << c.shownFor;
        EXPECT_NEAR(hint.TextAlpha(), 0.0f, 0.01f) << c.shownFor;
    }
}

TEST(CMiniHint, NewTextDuringTheFadeOutFadesInAgain)
{
    TPuzzleRig rig;
    CMiniHint hint("roomhint");
    Advance(hint, 0.6f);
    hint.Hide();
    Advance(hint, 0.2f);
    hint.SetText("denhint");
    EXPECT_EQ(hint.GetShownText(), "denhint");
    Advance(hint, 0.5f);
    EXPECT_FALSE(hint.IsDone());
    EXPECT_NEAR(hint.TextAlpha(), 1.0f, 0.01f);
}

TEST(CMiniHint, TheGameSceneDrawsThePanelInItsOverlay)
{
    TPuzzleRig rig;
    TTestStrings strings({{"roomhint", "Turn the tiles."}});
    ASSERT_NE(rig.quest->GetHudBar(), nullptr);
    const auto drawsOfOverlay = [&rig] {
        // Emptying the list first makes the count that of this one overlay pass.
        rig.render.device->draws.clear();
        rig.quest->DrawOverlay();
        return rig.render.device->draws.size();
    };
    const size_t without = drawsOfOverlay();
    CMiniHint hint("roomhint");
    Advance(hint, 0.6f);
    EXPECT_GT(drawsOfOverlay(), without);
}

TEST(CMiniHint, TheTextIsLaidOutInTheContentAreaAndRewrappedWhenItsSizeChanges)
{
    TPuzzleRig rig;
    ICollectPanel* area = rig.quest->GetCurrentStrip();
    ASSERT_NE(area, nullptr);
    // The corners give the text box: 565 - 75 = 490 wide and 110 - 45 = 65 high.
    area->SetRect(75, 45, 565, 110);
    CMiniHint hint("roomhint");
    auto* text = SafeCast<CText>(hint.animator.GetModel("_$text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->style.width, 490);
    EXPECT_EQ(text->style.height, 65);
    area->SetRect(75, 45, 375, 85);
    // No time needs to pass for the new size to be taken over: 375 - 75 = 300 and 85 - 45 = 40.
    hint.Update(0);
    EXPECT_EQ(text->style.width, 300);
    EXPECT_EQ(text->style.height, 40);
}
