/*
 * Tests the lift view together with its button panel and the cabin that moves between floors.
 * OpenLift makes the panel first, because opening the lift writes to it, then makes the lift with
 * its floors, door and sign and sets it as the current view. The tests start moves through the
 * stage container, let time pass, and read the outcome from the door's state, the log of script
 * hooks, the panel's values and the saved XML.
 */
#include <gtest/gtest.h>

#include "engine/data/TXmlNode.h"
#include "quest/CQuestPanel.h"
#include "quest/ICollectPanel.h"
#include "scene/entities/CStageContainer.h"
#include "scene/entities/CVisual.h"
#include "tests/scene/LiftTestSupport.h"
#include "tests/views/GameRigs.h"
#include "tests/views/ViewTestSupport.h"
#include "views/CLift.h"

namespace {
// A Pick hook that answers true leaves a line in the log, which lets a test tell a press that
// reached the door from one that was refused.
const char* const kDoor =
    R"(<ANIM id="lift_door" level="door" auto="false"><STATE name="open" start_layer="door" finish_layer="door"/>)"
    R"(<SCRIPT content="function Pick() return 'true' end"/></ANIM>)";
const char* const kElsewhere = R"(<ENTITY id="sign" defModel="coin"><SCRIPT content="function Pick() return 'true' end"/></ENTITY>)";

// The button panel with its floor marks set and its buttons not pickable,
// then the lift view, current and open.
CLift* OpenLift(TLiftRig& rig, const std::string& extra = "")
{
    CView* panel = rig.MakeView("VIEW", "lift_knopki",
                                R"(<ENTITY id="stage1" defModel="lower" pick="false"/>)"
                                R"(<ENTITY id="stage2" defModel="lower" pick="false"/>)"
                                R"(<ENTITY id="stage3" defModel="lower" pick="false"/>)"
                                R"(<ENTITY id="stage4" defModel="lower" pick="false"/>)" + extra);
    // The marks and pick="false" are the opposite of what opening the lift leaves behind, so a
    // reset shows in both.
    for (const char* key : {"stage1", "stage2", "stage3", "stage4"})
        panel->SetValue(key, "x");
    auto* lift = SafeCast<CLift>(rig.MakeView("LIFT", "lift", TLiftRig::Stages() + kDoor + kElsewhere));
    // This opens the lift, so the panel must already hold its marks here.
    rig.quest->SetCurrentView(lift);
    return lift;
}
} // namespace

TEST(CLift, TheFactoryMakesItWithItsContainer)
{
    TLiftRig rig;
    CLift* lift = OpenLift(rig);
    ASSERT_NE(lift, nullptr);
    EXPECT_TRUE(lift->IsKindOf(CView::ClassId()));
    EXPECT_EQ(lift->GetKind(), "LIFT");
    ASSERT_NE(lift->GetStages(), nullptr);
}

TEST(CLift, OpeningResetsThePanelUnlessTheButtonsAreBlocked)
{
    for (bool blocked : {false, true}) {
        TLiftRig rig;
        // An entity with this id in the panel is enough to block the buttons; opening then leaves
        // both marks and pick values as they were.
        OpenLift(rig, blocked ? R"(<ENTITY id="_clickblok" defModel="lower"/>)" : "");
        CView* panel = rig.quest->FindLoadedView("lift_knopki");
        for (const char* key : {"stage1", "stage2", "stage3", "stage4"}) {
            EXPECT_EQ(panel->GetValue(key), blocked ? "x" : "") << key;
            EXPECT_EQ(panel->FindEntity(key)->GetValue("pick"), blocked ? "false" : "true") << key;
        }
    }
}

TEST(CLift, TheDoorRefusesThePressWhileTheCabinMovesButTheRestOfTheViewDoesNot)
{
    TLiftRig rig;
    TTestCursors cursors(rig);
    CLift* lift = OpenLift(rig);
    lift->GetStages()->MoveToStage("2");
    EXPECT_TRUE(lift->IsDoorBlocked());
    // This point lies on the door; (250, 330), pressed further down, lies on the sign.
    EXPECT_FALSE(lift->OnMouseDown(530, 350));
    EXPECT_FALSE(lift->OnMouseMove(530, 350));
    EXPECT_EQ(cursors.Mode(), "default");
    // The refusal comes before the script: the door's hook has not run at all.
    EXPECT_TRUE(rig.Hooks("Pick").empty());
    lift->Update(0.1f);
    EXPECT_TRUE(lift->OnMouseDown(250, 330));
    EXPECT_EQ(rig.Hooks("Pick"), std::vector<std::string>{"hook Pick sign -> true"});
    // Long enough for the cabin to reach floor 2, after which the same press on the door is
    // accepted.
    rig.Run(3.2f);
    EXPECT_FALSE(lift->IsDoorBlocked());
    lift->Update(0.1f);
    EXPECT_TRUE(lift->OnMouseDown(530, 350));
}

TEST(CLift, TheDoorIsBlockedWhileItPlays)
{
    TLiftRig rig;
    CLift* lift = OpenLift(rig);
    auto* door = SafeCast<CAnimEntity>(lift->FindEntity("lift_door"));
    ASSERT_NE(door, nullptr);
    door->BeginAnimation();
    EXPECT_TRUE(lift->IsDoorBlocked());
    // Outlasts the door's animation, which alone blocked it, as the cabin never moved.
    rig.Run(1.2f);
    EXPECT_FALSE(lift->IsDoorBlocked());
}

TEST(CLift, TheHintNamesTheFloorWithSomethingToDo)
{
    TLiftRig rig;
    CLift* lift = OpenLift(rig);
    // Set beforehand to show that the hint puts the flag back to what it was; a hint that simply
    // cleared it would fail the check below.
    rig.quest->probeMode = true;
    lift->ShowPickHint(false);
    EXPECT_TRUE(rig.quest->probeMode);
    rig.quest->probeMode = false;
    EXPECT_EQ(rig.quest->FindLoadedView("lift_knopki")->GetValue("hint"), "3");
}

TEST(CLift, SavingWritesTheFloorsFirstAndKeepsThemInTheView)
{
    TLiftRig rig;
    CLift* lift = OpenLift(rig);
    lift->GetStages()->MoveToStage("3");
    rig.Run(1.0f);
    TXmlNode saved("LIFT");
    lift->Save(saved);
    // The node is read back right after it was written, so the writing is flushed first. Each pass
    // over the children then needs its own RestartChildren.
    saved.Flush();
    TXmlNode* first = nullptr;
    saved.RestartChildren();
    ASSERT_TRUE(saved.NextChild(&first));
    EXPECT_TRUE(first->IsName("STAGES"));
    EXPECT_EQ(first->GetAttribute("cur_stage"), "3");
    // The container is also an entity of the view, so it could be written both as the floors and
    // among the entities. The count shows that it is written once.
    int containers = 0;
    TXmlNode* child = nullptr;
    saved.RestartChildren();
    while (saved.NextChild(&child))
        containers += child->IsName("STAGES");
    EXPECT_EQ(containers, 1);
    // The hint is probed before the move completes: floor 1 was still current.
    EXPECT_EQ(rig.quest->FindLoadedView("lift_knopki")->GetValue("hint"), "3");
    // Still in the view, with its current floor: the lift keeps working.
    EXPECT_EQ(lift->GetStages(), lift->FindEntity("stages"));
    // The coin belongs to a floor, so finding it in the view's own list shows that saving did not
    // leave the floor's entities detached.
    bool coinInView = false;
    for (const auto& e : lift->GetEntities())
        coinInView = coinInView || e->GetId() == "coin";
    EXPECT_TRUE(coinInView);
    lift->GetStages()->MoveToStage("1");
    EXPECT_TRUE(lift->GetStages()->IsMoving());
    // Built again from the save: the same floors, on floor 3.
    CLift again(saved, rig.quest.get());
    ASSERT_NE(again.GetStages(), nullptr);
    EXPECT_EQ(again.GetStages()->GetValue("cur_stage"), "3");
    EXPECT_EQ(again.GetStages()->GetStages().size(), 3u);
}

TEST(CLift, TheStagesHintTriesTheItemsOfTheInventoryStrip)
{
    TLiftRig rig;
    // The crate of stage 2 takes the key, which waits in the scene's inventory strip.
    CView* view = rig.MakeView("VIEW", "lift", R"(<STAGES id="stages" defModel="floor1" cur_stage="1">)"
                                   R"(<STAGE id="1" back="floor1"/><STAGE id="2" back="floor2">)"
                                   R"(<ENTITY id="crate" defModel="box" pick="false"><SCRIPT content=")"
                                   R"(function Apply(item) if item == 'key' then return 'true' end return 'false' end"/>)"
                                   R"(</ENTITY></STAGE></STAGES>)");
    rig.quest->SetCurrentView(view);
    CStageContainer* c = rig.Container(view);
    ASSERT_NE(c, nullptr);
    // The crate can't be picked and its Apply accepts only the key, so with an empty strip no
    // floor has anything to do.
    EXPECT_EQ(c->FindActionStage(), "");
    auto key = std::make_unique<CEntity>("key", nullptr, new CVisual());
    ICollectPanel* strip = rig.quest->GetInventoryPanel()->GetCollectPanel();
    // AddItem takes the raw pointer while key still owns the entity, so it comes before
    // ReturnToPlace, which is given the unique_ptr itself.
    ASSERT_TRUE(strip->AddItem(key.get()));
    ASSERT_TRUE(strip->ReturnToPlace(key));
    EXPECT_EQ(c->FindActionStage(), "2");
}
