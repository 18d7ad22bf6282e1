#include <gtest/gtest.h>

#include "quest/CActivePanel.h"
#include "quest/CEntityPlace.h"
#include "quest/TPanel.h"
#include "tests/views/HogTestSupport.h"

TEST(CHiddenPanel, DocksAtTheBottomCentreAndShowsTheTasksOfTheOpenView)
{
    THogRig rig;
    // A scene without an inventory strip: tools go straight to the tool area.
    rig.quest->SetPanels(nullptr, rig.panel);
    CHiddenPanel* panel = rig.panel;
    EXPECT_TRUE(panel->IsKindOf(IPanel::ClassId()));
    EXPECT_EQ(panel->GetAbsRect(), TRect(128, 638, 1152, 768));
    EXPECT_EQ(panel->GetShownRect(), panel->GetAbsRect());
    EXPECT_EQ(panel->GetShownPos(), TPoint(128, 638));
    EXPECT_EQ(panel->GetToolArea()->GetRect(), TRect(800, 25, 874, 112));
    EXPECT_TRUE(panel->IsShown());
    // Not a child until a hidden-object view makes it the current panel.
    EXPECT_EQ(panel->GetParent(), nullptr);
    CHogView* view = rig.Load(kThreeItems);
    EXPECT_EQ(rig.quest->GetCurrentPanel(), panel);
    EXPECT_EQ(panel->GetParent(), rig.quest.get());
    EXPECT_EQ(rig.quest->GetChildren().back(), panel);
    EXPECT_EQ(panel->GetTaskContent(), view->GetTaskContent());
    // A view of another kind takes the inventory panel (none in this scene).
    rig.quest->SelectPanelFor(nullptr);
    EXPECT_EQ(rig.quest->GetCurrentPanel(), nullptr);
    EXPECT_EQ(panel->GetParent(), nullptr);
    rig.quest->SelectPanelFor(view);
    EXPECT_EQ(panel->GetParent(), rig.quest.get());
}

TEST(CHiddenPanel, CollectCountsForEveryTaskButNotInProbeMode)
{
    THogRig rig;
    CHogView* view = rig.Load(R"(<TASKS><GROUP name="g"><HEAP name="a" count="2"/><HEAP name="b" count="3"/>)"
                              R"(</GROUP></TASKS>)");
    view->SetTask("g");
    rig.quest->probeMode = true;
    rig.quest->Collect("cup");
    rig.quest->probeMode = false;
    EXPECT_EQ(rig.Count("event collect cup"), 0);
    rig.quest->Collect("cup");
    EXPECT_EQ(rig.Count("event hog task a 1/2"), 1);
    EXPECT_EQ(rig.Count("event hog task b 1/3"), 1);
    // Without a task area nothing is counted.
    view->OnClose();
    rig.quest->Collect("key");
    EXPECT_EQ(rig.Count("event collect key"), 1);
    EXPECT_EQ(rig.Count("event hog task a 2/2"), 0);
}

TEST(CHiddenPanel, ToolsTakeOnePlaceEachLeftToRight)
{
    THogRig rig;
    // A scene without an inventory strip: tools go straight to the tool area.
    rig.quest->SetPanels(nullptr, rig.panel);
    CHogView* view = rig.Load(kThreeItems);
    CActivePanel* tools = rig.panel->GetToolArea();
    rig.quest->AddHogTool("cup");
    rig.quest->AddHogTool("cup");
    const auto& movers = tools->GetStrip()->GetMovers();
    ASSERT_EQ(movers.size(), 1u);
    auto* cup = SafeCast<CEntityPlace>(movers[0]->GetPlace());
    ASSERT_NE(cup->GetEntity(), nullptr);
    EXPECT_EQ(cup->GetEntity()->GetId(), "cup");
    EXPECT_EQ(view->FindEntity("cup"), nullptr);
    EXPECT_EQ(rig.quest->FindEntity("cup"), cup->GetEntity());
    // The area has room for one; a second tool goes to the right of the first.
    rig.quest->AddHogTool("key");
    ASSERT_EQ(movers.size(), 2u);
    auto* key = SafeCast<CEntityPlace>(movers[1]->GetPlace());
    EXPECT_EQ(cup->GetPosition().x, 800);
    EXPECT_EQ(key->GetPosition().x, cup->GetPosition().x + TruncToInt(cup->GetSize().x));
    // Names that are no entity, and probe mode, add nothing.
    rig.quest->AddHogTool("nothing");
    rig.quest->probeMode = true;
    rig.quest->AddHogTool("lamp");
    rig.quest->probeMode = false;
    EXPECT_EQ(movers.size(), 2u);
    EXPECT_NE(view->FindEntity("lamp"), nullptr);
}
