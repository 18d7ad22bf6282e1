#include <gtest/gtest.h>

#include "animation/CAnimFunction.h"
#include "quest/CActivePanel.h"
#include "quest/CEntityPlace.h"
#include "quest/TPanel.h"
#include "tests/views/HogTestSupport.h"

TEST(CHiddenPanel, DocksAtTheBottomCentreAndShowsTheTasksOfTheOpenView)
{
    THogRig rig;
    CHiddenPanel* panel = rig.panel;
    // The quest makes it beside the inventory panel; it answers to the inventory panel's class.
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(static_cast<TWindow*>(panel), static_cast<TWindow*>(rig.quest->GetInventoryPanel()));
    EXPECT_TRUE(panel->IsKindOf(CQuestPanel::ClassId()));
    EXPECT_TRUE(panel->IsKindOf(IPanel::ClassId()));
    EXPECT_EQ(panel->GetAbsRect(), TRect(128, 638, 1152, 768));
    EXPECT_EQ(panel->GetShownRect(), panel->GetAbsRect());
    EXPECT_EQ(panel->GetShownPos(), TPoint(128, 638));
    EXPECT_EQ(panel->GetToolArea()->GetRect(), TRect(800, 25, 874, 112));
    EXPECT_TRUE(panel->IsShown());
    // Hidden, it would leave the screen completely (the inventory panel keeps a strip).
    CAnimator::CAnim* back = panel->animator.GetAnimation("back");
    auto* move = back ? SafeCast<CAnimFunction2D>(back->FindFunction("move")) : nullptr;
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->spline.keys.back().value, TVec2(128, 768));
    // Not a child until a hidden-object view makes it the current panel.
    EXPECT_EQ(panel->GetParent(), nullptr);
    CHogView* view = rig.Load(kThreeItems);
    EXPECT_EQ(rig.quest->GetCurrentPanel(), panel);
    EXPECT_EQ(panel->GetParent(), rig.quest.get());
    EXPECT_EQ(rig.quest->GetChildren().back(), panel);
    EXPECT_EQ(panel->GetTaskContent(), view->GetTaskContent());
    EXPECT_EQ(rig.Count("view open hog"), 1);
    // A view of another kind takes the inventory panel.
    view->OnClose();
    rig.quest->RemoveChild(view);
    TXmlNode root("file");
    ParseXml(R"(<VIEW name="hall" type="base"/>)", root);
    TXmlNode* element = nullptr;
    root.NextChild(&element);
    rig.quest->AddAsset("hall", rig.picture);
    auto* room = new CView(*element, rig.quest.get());
    rig.quest->SetCurrentView(room);
    EXPECT_EQ(rig.quest->GetCurrentPanel(), rig.quest->GetInventoryPanel());
    EXPECT_EQ(panel->GetParent(), nullptr);
    EXPECT_EQ(panel->GetTaskContent(), nullptr);
    rig.quest->SetCurrentView(view);
    EXPECT_EQ(panel->GetParent(), rig.quest.get());
    rig.quest->RemoveChild(room);
    delete room;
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

TEST(CHiddenPanel, WithoutAnInventoryStripToolsTakeOnePlaceEachLeftToRight)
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

TEST(CHiddenPanel, AToolStaysTheInventorysItemAndShowsInItsToolPlace)
{
    THogRig rig;
    CHogView* view = rig.Load(kThreeItems);
    CActivePanel* strip = rig.quest->GetInventoryPanel()->GetStrip();
    CActivePanel* tools = rig.panel->GetToolArea();
    rig.quest->AddHogTool("cup");
    rig.quest->AddHogTool("cup");
    // One place in each: the strip keeps the item, the tool place shows it.
    ASSERT_EQ(strip->GetStrip()->GetMovers().size(), 1u);
    ASSERT_EQ(tools->GetStrip()->GetMovers().size(), 1u);
    auto* kept = SafeCast<CEntityPlace>(strip->GetStrip()->GetMovers()[0]->GetPlace());
    auto* tool = SafeCast<CEntityPlace>(tools->GetStrip()->GetMovers()[0]->GetPlace());
    CEntity* cup = kept->GetEntity();
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ(cup->GetId(), "cup");
    EXPECT_EQ(view->FindEntity("cup"), nullptr);
    EXPECT_EQ(tool->GetEntity(), nullptr);
    EXPECT_EQ(tool->ShownEntity(), cup);
    EXPECT_FALSE(tool->IsEmpty());
    EXPECT_EQ(rig.quest->FindEntity("cup"), cup);
    EXPECT_EQ(rig.Count("panel tool cup"), 2);

    // A click on the tool takes the item out of the strip into the hand; the
    // give-back puts it into the strip again.
    const TPoint at = tool->GetPosition();
    EXPECT_TRUE(tools->OnMouseDown(at.x + 2, at.y + 2));
    EXPECT_EQ(rig.quest->GetHandItem(), cup);
    EXPECT_EQ(kept->GetEntity(), nullptr);
    EXPECT_TRUE(tool->IsEmpty());
    EXPECT_EQ(tools->GetItem("cup"), cup);
    rig.quest->PushFromHand();
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    EXPECT_EQ(kept->GetEntity(), cup);
    EXPECT_EQ(tool->ShownEntity(), cup);

    // An item already in the strip is not added again; a second tool goes to the right.
    rig.quest->AddHogTool("key");
    ASSERT_EQ(tools->GetStrip()->GetMovers().size(), 2u);
    EXPECT_EQ(strip->GetStrip()->GetMovers().size(), 2u);
    auto* key = SafeCast<CEntityPlace>(tools->GetStrip()->GetMovers()[1]->GetPlace());
    EXPECT_EQ(key->GetPosition().x, tool->GetPosition().x + TruncToInt(tool->GetSize().x));
}
