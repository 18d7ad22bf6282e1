/*
 * Checks how a panel slides off the canvas and back, takes mouse presses, picks the cursor and
 * refuses unusable slide files. Every test builds its own TPanelRig, whose panel starts shown, 130
 * high with its top at 638. SlideOut and SlideIn start an animation and Update carries it on, so
 * the tests run frames before they read the final rectangle. Panels built on a test's own slide
 * file are updated directly, as the rig's Frames drives only the rig's panel.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/window/TInputEvent.h"
#include "tests/quest/PanelTestSupport.h"

namespace {

// The panel's canvas top after the given time of updates.
int TopAfter(TPanelRig& rig, float seconds)
{
    // Frames steps by 0.02 s, so 0.6 s makes 30 updates.
    rig.Frames(seconds);
    return rig.panel->GetAbsRect().top;
}

TInputEvent Mouse(int type, int x, int y)
{
    TInputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    return e;
}

} // namespace

TEST(IPanel, ClassIdAnswersForTheWindowChain)
{
    TPanelRig rig;
    EXPECT_TRUE(rig.panel->IsKindOf(IPanel::ClassId()));
    EXPECT_TRUE(rig.panel->IsKindOf(TWindow::ClassId()));
    EXPECT_TRUE(rig.area->IsKindOf(ICollectPanel::ClassId()));
}

TEST(IPanel, SlideOutSinksByItsHeightAndSlideInJumpsBelowThenRises)
{
    TPanelRig rig;
    ASSERT_TRUE(rig.panel->CanSlide());
    rig.panel->SlideOut();
    // IsShown turns false as soon as the slide starts; IsSliding stays true until it has ended.
    EXPECT_FALSE(rig.panel->IsShown());
    EXPECT_TRUE(rig.panel->IsSliding());
    // 638 + 130 = 768, so the top ends where the bottom was, and the bottom at 768 + 130 = 898.
    EXPECT_EQ(TopAfter(rig, 0.6f), 768);
    EXPECT_EQ(rig.panel->GetAbsRect().bottom, 898);
    EXPECT_FALSE(rig.panel->IsSliding());

    rig.panel->SlideIn();
    EXPECT_TRUE(rig.panel->IsShown());
    // At once one panel height below the shown position, then up.
    EXPECT_GE(rig.panel->GetAbsRect().top, 766);
    EXPECT_EQ(TopAfter(rig, 0.6f), 638);
    EXPECT_TRUE(rig.Logged("view panel slides out"));
    EXPECT_TRUE(rig.Logged("view panel slides in"));
}

TEST(IPanel, SlidesAreIgnoredWhilePlayingOrWhenAlreadyThere)
{
    TPanelRig rig;
    rig.panel->SlideIn();  // shown already
    EXPECT_EQ(rig.panel->animator.GetCurrentAnimationName(), "");

    rig.panel->SlideOut();
    rig.Frames(0.2f);
    rig.panel->SlideIn();  // "back" still plays: not started, not kept for later
    EXPECT_FALSE(rig.panel->IsShown());
    EXPECT_EQ(rig.panel->animator.GetCurrentAnimationName(), "back");
    // With the 0.2 s above this makes 0.6 s, enough for "back" to finish.
    EXPECT_EQ(TopAfter(rig, 0.4f), 768);

    rig.panel->SlideOut();  // hidden already
    EXPECT_EQ(TopAfter(rig, 0.2f), 768);
    EXPECT_FALSE(rig.panel->IsSliding());
}

TEST(IPanel, OnlyTheYOfPosMovesThePanel)
{
    TPanelRig rig;
    rig.panel->SlideOut();
    // The slide has to end first, or the animation could write its own value over the one set
    // below.
    rig.Frames(0.6f);
    auto* pos = SafeCast<CVectorHandle>(rig.panel->animator.GetHandle("pos"));
    ASSERT_NE(pos, nullptr);
    // The x of 5000 is dropped, so left stays 320. The y is cut to 700, not rounded to 701, and
    // the bottom follows at 700 + 130 = 830.
    pos->Set(TVec2(5000, 700.7f));
    // Zero time applies the handle without moving an animation on.
    rig.panel->Update(0);
    EXPECT_EQ(rig.panel->GetAbsRect(), TRect(320, 700, 960, 830));
}

TEST(IPanel, EveryPressOverThePanelIsTaken)
{
    TPanelRig rig;
    // Built without a strip area, so nothing but the panel itself can take the events.
    TTestPanel bare(rig.quest.get(), "effects/panel_move.xml", false);
    for (IPanel* panel : {static_cast<IPanel*>(rig.panel), static_cast<IPanel*>(&bare)}) {
        // Neither the empty strip nor a HUD bar takes these.
        EXPECT_TRUE(panel->Dispatch(Mouse(kInputLeftDown, 330, 650)));
        EXPECT_TRUE(panel->Dispatch(Mouse(kInputLeftUp, 330, 650)));
        EXPECT_TRUE(panel->Dispatch(Mouse(kInputMouseMove, 330, 650)));
        rig.panel->Update(0.02f);
    }
}

TEST(IPanel, CursorFollowsTheHeldItemsValueOrFallsBackToDefault)
{
    struct SCase {
        const char* heldCursor;  // null: nothing held
        const char* modeBefore;
        const char* modeAfter;
    };
    // An item with an empty cursor value acts like no item: "lupa" goes back to "default".
    const SCase cases[] = {
        {"hand", "default", "hand"},   {"hand", "lupa", "hand"},   {"", "lupa", "default"},
        // The HUD bar puts "arrow_down" back to "default" away from its arrow.
        {"default", "six", "default"}, {nullptr, "six", "default"}, {nullptr, "arrow_down", "default"},
        {nullptr, "default", "default"},
    };
    for (const SCase& c : cases) {
        // A new rig for each case, so that neither a held item nor a cursor mode carries over.
        TPanelRig rig;
        if (c.heldCursor) {
            std::unique_ptr<CEntity> held = rig.MakeItem("key", {{"cursor", c.heldCursor}});
            rig.quest->TakeIntoHand(std::move(held));
        }
        // Set after the item is taken, so the move starts from the table's mode whatever taking it
        // did.
        CursorManager->SetCursorMode(c.modeBefore);
        EXPECT_TRUE(rig.panel->OnMouseMove(10, 10));
        EXPECT_EQ(CursorManager->GetCursorMode(), c.modeAfter)
            << "held " << (c.heldCursor ? c.heldCursor : "(none)") << ", before " << c.modeBefore;
    }
}

TEST(IPanel, ASlideFileWithoutItsPartsIsRefusedAndThePanelStays)
{
    // Together the cases show what a slide file needs: a vector "pos", and both "go" and "back"
    // with a 2-D "move" that drives "pos" through at least two keys.
    const char* const slideFiles[] = {
        // no "pos"
        R"(<ANIMATOR><ANIMATION name="go"/><ANIMATION name="back"/></ANIMATOR>)",
        // "back" missing
        R"(<ANIMATOR><MODEL type="vector" id="pos"/>
           <ANIMATION name="go"><FUNC type="2d" name="move" handle="pos"><POINT t="0"/><POINT t="1"/></FUNC></ANIMATION>
           </ANIMATOR>)",
        // a 1-D "move"
        R"(<ANIMATOR><MODEL type="vector" id="pos"/>
           <ANIMATION name="go"><FUNC type="1d" name="move" handle="pos"><POINT t="0"/><POINT t="1"/></FUNC></ANIMATION>
           <ANIMATION name="back"><FUNC type="2d" name="move" handle="pos"><POINT t="0"/><POINT t="1"/></FUNC></ANIMATION>
           </ANIMATOR>)",
        // one key only
        R"(<ANIMATOR><MODEL type="vector" id="pos"/>
           <ANIMATION name="go"><FUNC type="2d" name="move" handle="pos"><POINT t="0"/><POINT t="1"/></FUNC></ANIMATION>
           <ANIMATION name="back"><FUNC type="2d" name="move" handle="pos"><POINT t="0"/></FUNC></ANIMATION>
           </ANIMATOR>)",
        // driving another handle
        R"(<ANIMATOR><MODEL type="vector" id="pos"/><MODEL type="vector" id="other"/>
           <ANIMATION name="go"><FUNC type="2d" name="move" handle="other"><POINT t="0"/><POINT t="1"/></FUNC></ANIMATION>
           <ANIMATION name="back"><FUNC type="2d" name="move" handle="pos"><POINT t="0"/><POINT t="1"/></FUNC></ANIMATION>
           </ANIMATOR>)",
    };
    for (const char* text : slideFiles) {
        TPanelRig rig;
        rig.WriteAsset("effects/bad_move.xml", text);
        // The panel loads its slide file in the constructor, so the capture has to begin before
        // it.
        testing::internal::CaptureStderr();
        TTestPanel panel(rig.quest.get(), "effects/bad_move.xml");
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(panel.CanSlide()) << text;
        EXPECT_NE(errors.find("panel: effects/bad_move.xml"), std::string::npos) << errors;
        panel.SlideOut();
        // One second is longer than a working slide takes, so a slide that had started would show
        // in the top below.
        panel.Update(1.0f);
        EXPECT_TRUE(panel.IsShown());
        EXPECT_EQ(panel.GetAbsRect().top, 638);
    }
}

TEST(IPanel, ASlideWithWildKeysKeepsThePanelNearTheCanvas)
{
    TPanelRig rig;
    // Neither 1e30 nor -1e30 fits an int, so the position must be bounded before it becomes a
    // rectangle's coordinate.
    rig.WriteAsset("effects/wild_move.xml", R"(<ANIMATOR><MODEL type="vector" id="pos"/>
        <ANIMATION name="go"><FUNC type="2d" name="move" handle="pos"><POINT t="0"/><POINT t="1"/></FUNC></ANIMATION>
        <ANIMATION name="back"><FUNC type="2d" name="move" handle="pos" linear="true">
          <POINT t="0"/><POINT t="0.5" y="1e30"/><POINT t="1" y="-1e30"/><POINT t="1.5"/></FUNC></ANIMATION>
        </ANIMATOR>)");
    TTestPanel panel(rig.quest.get(), "effects/wild_move.xml");
    ASSERT_TRUE(panel.CanSlide());
    panel.SlideOut();
    // 80 × 0.02 s = 1.6 s, just past the last key at 1.5 s, so both wild keys are crossed.
    for (int frame = 0; frame < 80; ++frame) {
        panel.Update(0.02f);
        ASSERT_GE(panel.GetAbsRect().top, -768);
        ASSERT_LE(panel.GetAbsRect().top, 1536);
        // Top and bottom must be bounded together; limiting each alone would squash the panel.
        ASSERT_EQ(panel.GetAbsRect().Height(), 130);
    }
}
