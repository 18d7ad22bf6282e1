#include <gtest/gtest.h>

#include "engine/data/TXmlNode.h"
#include "scene/entities/CEntity.h"
#include "tests/engine/data/XmlDump.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

// Counts its end actions; its end action runs once however it is reached.
class TEndingEffect : public CBaseEffect {
public:
    explicit TEndingEffect(int& ends) : ends(ends) {}
    void Update(float) override {}
    void OnFinish() override
    {
        if (!ended)
            ++ends;
        ended = true;
    }
    int& ends;
    bool ended = false;
};

std::string Tags(TXmlNode& element)
{
    std::string out;
    TXmlNode* child = nullptr;
    element.RestartChildren();
    while (element.NextChild(&child))
        out += child->GetName() + ":" + child->GetAttribute("id") + " ";
    return out;
}

}  // namespace

TEST(CView, TypeSetsTheRectangleAndAttributesBecomeProperties)
{
    TRoomRig rig;
    CView* child = rig.LoadRoom("<FLAGS type=\"flagged\" done=\"true\"/>", "type=\"child\" back=\"back\"");
    EXPECT_EQ(child->GetAbsRect(), TRect(240, 21, 1040, 621));
    EXPECT_EQ(child->GetType(), "child");
    EXPECT_EQ(child->GetValue("type"), "flagged");  // FLAGS overwrite attributes
    EXPECT_EQ(child->GetValue("done"), "true");
    EXPECT_EQ(child->GetValue("name"), "");
    EXPECT_EQ(child->GetValue("loaded"), "true");
    EXPECT_TRUE(child->IsKindOf(IView::ClassId()));
    EXPECT_EQ(child->GetKind(), "VIEW");
}

TEST(CView, EntitiesAreOrderedByLevelThenSubLevelKeepingFileOrder)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom(R"(<ENTITY id="a" defModel="upper"/><ENTITY id="b" defModel="lower"/>)"
                               R"(<ENTITY id="c" defModel="lower"/><ENTITY id="d" defModel="lower" sub_level="-1" level="lower"/>)");
    std::string order;
    for (const auto& e : view->GetEntities())
        order += e->GetId();
    EXPECT_EQ(order, "dbca");
}

TEST(CView, OnlyTheFirstPressOfAFrameReachesTheEntities)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom(
        R"(<ENTITY id="lower" defModel="lower"><SCRIPT content="function Pick() return 'false' end"/></ENTITY>)");
    view->OnMouseDown(150, 150);
    view->OnMouseDown(150, 150);
    EXPECT_EQ(rig.log.size(), 1u);
    view->Update(0.02f);
    view->OnMouseDown(150, 150);
    EXPECT_EQ(rig.log.size(), 2u);
}

TEST(CView, TransientEntitiesAreLeftOutOfTheSave)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom(R"(<ENTITY id="kept" defModel="lower"/>)");
    TransientEntityMode = true;
    TXmlNode root("file");
    ParseXml(R"(<ENTITY id="passing" defModel="upper"/>)", root);
    TXmlNode* element = nullptr;
    root.NextChild(&element);
    view->CreateEntity(*element);
    TransientEntityMode = false;
    ASSERT_NE(view->FindEntity("passing"), nullptr);
    EXPECT_FALSE(view->FindEntity("passing")->persistent);
    TXmlNode saved("VIEW");
    view->Save(saved);
    EXPECT_EQ(Tags(saved), "ENTITY:kept ");
    EXPECT_EQ(saved.GetAttribute("name"), "room");
}

TEST(CView, ASavedScriptIsNotPrefixedTwice)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom(R"(<SCRIPT content="function OnOpen() return 'true' end"/>)");
    TXmlNode saved("VIEW");
    view->Save(saved);
    TXmlNode* script = nullptr;
    saved.NextChild(&script);
    EXPECT_EQ(script->GetContent(), "myId='room';function OnOpen() return 'true' end");
    rig.quest->ForgetView(view);
    saved.RestartChildren();
    CView again(saved, rig.quest.get());
    TXmlNode resaved("VIEW");
    again.Save(resaved);
    EXPECT_EQ(DumpXmlTree(saved), DumpXmlTree(resaved));
    EXPECT_TRUE(again.CallScript("OnOpen", "", ""));
}

TEST(CView, ClosingRunsEachLocalEffectsEndActionOnceAndDeletesThem)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom("");
    int ends = 0;
    auto* early = new TEndingEffect(ends);
    view->AddEffect(early, true);
    view->AddEffect(new TEndingEffect(ends), true);
    early->OnFinish();  // reached by its own timing first
    view->OnClose();
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(view->GetLocalEffects().Empty());
    view->OnClose();
    EXPECT_EQ(ends, 2);
}

TEST(CView, NonLocalEffectsGoToTheQuest)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom("");
    int ends = 0;
    view->AddEffect(new TEndingEffect(ends), false);
    EXPECT_EQ(rig.quest->GetEffects().Count(), 1);
    EXPECT_TRUE(view->GetLocalEffects().Empty());
}
