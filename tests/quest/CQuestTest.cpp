#include <gtest/gtest.h>

#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "quest/Menu.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

CView* MakeView(CQuest& quest, const std::string& xml)
{
    TXmlNode root("file");
    ParseXml(xml, root);
    TXmlNode* element = nullptr;
    root.NextChild(&element);
    return new CView(*element, &quest);
}

class TDoneEffect : public CBaseEffect {
public:
    void Update(float) override {}
};

}  // namespace

TEST(CQuest, OnlyTheGameSceneBecomesCurrentQuest)
{
    {
        Menu menu;
        EXPECT_EQ(CurrentQuest, nullptr);
        CQuest quest;
        EXPECT_EQ(CurrentQuest, &quest);
        EXPECT_TRUE(menu.IsKindOf(CQuest::ClassId()));
    }
    EXPECT_EQ(CurrentQuest, nullptr);
}

TEST(CQuest, FindEntitySearchesHandCurrentViewLoadedViewsThenTheViewUnderConstruction)
{
    TRoomRig rig;
    CView* room = rig.LoadRoom(R"(<ENTITY id="x" defModel="lower" from="room"/>)");
    CView* hall = MakeView(*rig.quest, R"(<VIEW name="hall"><ENTITY id="x" from="hall"/><ENTITY id="y" from="hall"/></VIEW>)");
    rig.quest->AddLoadedView(hall);
    CView* shot = MakeView(*rig.quest, R"(<VIEW name="shot"><ENTITY id="z" from="shot"/></VIEW>)");
    ASSERT_EQ(rig.quest->shotView, shot);  // the last view built is the one under construction

    auto* held = new CEntity("x", nullptr, new CVisual());
    rig.quest->TakeIntoHand(std::unique_ptr<CBaseEntity>(held));
    EXPECT_EQ(rig.quest->FindEntity("x"), held);
    std::unique_ptr<CBaseEntity> back = rig.quest->ClearHand();
    EXPECT_EQ(back.get(), held);
    EXPECT_EQ(rig.quest->FindEntity("x")->GetValue("from"), "room");
    EXPECT_EQ(rig.quest->FindEntity("y")->GetValue("from"), "hall");
    EXPECT_EQ(rig.quest->FindEntity("z")->GetValue("from"), "shot");
    EXPECT_EQ(rig.quest->FindEntity("none"), nullptr);

    EXPECT_EQ(rig.quest->FindLoadedView("room"), room);
    EXPECT_EQ(rig.quest->FindLoadedView("shot"), shot);
    EXPECT_EQ(rig.quest->FindLoadedView("none"), nullptr);
    delete shot;
    EXPECT_EQ(rig.quest->shotView, nullptr);
}

TEST(CQuest, ViewDefinitionsKeepTheFirstElementOfAName)
{
    CQuest quest;
    TXmlNode root("file");
    ParseXml(R"(<VIEW name="a" n="1"/><VIEW name="a" n="2"/>)", root);
    TXmlNode* element = nullptr;
    while (root.NextChild(&element))
        quest.AddViewDef("a", *element);
    ASSERT_NE(quest.FindViewDef("a"), nullptr);
    EXPECT_EQ(quest.FindViewDef("a")->GetAttribute("n"), "1");
    EXPECT_EQ(quest.FindViewDef("b"), nullptr);
}

TEST(CQuest, ScriptGlobalsReadTheLeadingRunOfStringArguments)
{
    TRoomRig rig;
    rig.LoadRoom(R"(<ENTITY id="e" defModel="lower"/>)");
    struct Case {
        const char* call;
        const char* line;
    } cases[] = {
        {"SetValue('e', 'open', 'yes')", "value e.open = yes"},
        {"SetValue('e', 'open')", "value e.open = "},
        {"SetValue('e', 5, 'x')", "value e. = "},  // the number ends the run
        {"SetValue('e', 'k', 'v', 'extra')", "value e.k = v"},
        {"SetValue('e', 'got', GetValue('nobody', 'k') .. 'x')", "value e.got = x"},  // "" not nil
        {"SetValue('e', 'exists', Exist('e') .. Exist('nobody'))", "value e.exists = truefalse"},
    };
    for (const Case& c : cases) {
        rig.log.clear();
        rig.quest->RunScriptText(c.call);
        EXPECT_EQ(rig.log, std::vector<std::string>{c.line}) << c.call;
    }
    rig.quest->probeMode = true;
    rig.log.clear();
    rig.quest->RunScriptText("SetValue('e', 'open', 'no') PlaySound('door') PushMessage('room', 'x')");
    EXPECT_TRUE(rig.log.empty());
    EXPECT_EQ(rig.quest->GetValue("e", "open"), "");
}

TEST(CQuest, RunGlobalCallsOnlyAFunctionWrittenNameBracketAndDropsEmptyArguments)
{
    CQuest quest;
    EXPECT_EQ(quest.RunGlobal("F", "", ""), "false");  // no script
    quest.SetScriptText("function F(a, b) return (a or 'nil') .. '/' .. (b or 'nil') end "
                        "function G (a) return 'x' end");
    EXPECT_EQ(quest.RunGlobal("F", "one", "two"), "one/two");
    EXPECT_EQ(quest.RunGlobal("F", "", "two"), "two/nil");
    EXPECT_EQ(quest.RunGlobal("G", "", ""), "false");
    quest.probeMode = true;
    EXPECT_EQ(quest.RunGlobal("F", "one", ""), "false");
}

TEST(CQuest, PickHogSoundDependsOnTheTaskOfTheViewNamedHog)
{
    TRoomRig rig;
    CView* hog = MakeView(*rig.quest, R"(<VIEW name="hog" curTask="hog1"/>)");
    rig.quest->AddLoadedView(hog);
    rig.quest->SetCurrentView(hog);
    struct Case {
        const char* task;
        const char* played;
    } cases[] = {{"hog1", "sound bug"}, {"hog2", "sound leaf"}, {"hog3", "sound pick_hog"}};
    for (const Case& c : cases) {
        hog->SetValue("curTask", c.task);
        rig.log.clear();
        rig.quest->PlaySound("pick_hog");
        EXPECT_EQ(rig.log, (std::vector<std::string>{c.played, "effect start CSoundEffect (quest)"}));
    }
    rig.quest->SetCurrentView(nullptr);
    rig.log.clear();
    rig.quest->PlaySound("pick_hog");
    EXPECT_EQ(rig.log, (std::vector<std::string>{"sound pick_hog", "effect start CSoundEffect (quest)"}));
}

TEST(CQuest, EffectsAreReapedOnePerFrameButNotWhileDrawingIntoATexture)
{
    TRoomRig rig;
    for (int i = 0; i < 2; ++i) {
        auto* e = new TDoneEffect();
        e->SetDone();
        rig.quest->AddEffect(e);
    }
    RenderContext->state.renderingToTexture = true;
    rig.quest->Update(0.02f);
    EXPECT_EQ(rig.quest->GetEffects().Count(), 2);
    RenderContext->state.renderingToTexture = false;
    rig.quest->Update(0.02f);
    EXPECT_EQ(rig.quest->GetEffects().Count(), 1);
    rig.quest->Update(0.02f);
    EXPECT_EQ(rig.quest->GetEffects().Count(), 0);
}

TEST(CQuest, AnIconNamedBySheetAndLayerComesFromALoadedViewsPicture)
{
    TRoomRig rig;
    rig.LoadRoom("");
    CVisual visual;
    visual.ResetAnimator();
    rig.quest->SetVisualIcon(&visual, "room!lower", "entity", true);
    ASSERT_NE(visual.GetEntityTexture(), nullptr);
    EXPECT_EQ(visual.GetEntityTexture()->GetName(), "room!lower");
    EXPECT_EQ(visual.level, 1);
    testing::internal::CaptureStderr();
    CVisual other;
    rig.quest->SetVisualIcon(&other, "nosheet!nolayer", "entity", true);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(other.HasTextures());
}
