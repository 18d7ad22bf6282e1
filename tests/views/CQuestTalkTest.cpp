#include <gtest/gtest.h>

#include <filesystem>

#include "animation/CAnimFunction.h"
#include "engine/text/CText.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/support/TNullQuest.h"
#include "tests/ui/DialogTestEnv.h"
#include "views/CView.h"
#include "views/effects/CQuestTalk.h"

namespace {

// The remark panel of the demo data ("dialogs/text_back/": fades of 0.35 s).
// An update moves the models before the animations, so the text's
// transparency shows the fade as it stood one update earlier.
class CQuestTalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto target = env.sandbox.Dir().Path() / "assets/dialogs/text_back";
        std::filesystem::create_directories(target);
        std::filesystem::copy(SourceDir() / "data/assets/dialogs/text_back", target);
        env.strings.Insert("greeting", "Good morning");
    }
    static std::string Text(CQuestTalk& talk) { return SafeCast<CText>(talk.animator.GetModel("_$text"))->text; }
    static float Alpha(CQuestTalk& talk) { return talk.animator.GetFloat("_$text.trans"); }

    TDialogTestEnv env;
};

// A scene whose open close-up the test sets.
class TPopupQuest : public TNullQuest {
public:
    IView* GetPopupView() const override { return popup; }
    IView* popup = nullptr;
};

} // namespace

TEST_F(CQuestTalkTest, SayFadesTheLocalisedTextIn)
{
    CQuestTalk talk;
    EXPECT_EQ(CurrentQuestTalk, &talk);
    talk.Update(0);
    EXPECT_FALSE(talk.IsShown());
    EXPECT_FALSE(talk.Say(""));
    EXPECT_TRUE(talk.Say("greeting"));
    EXPECT_EQ(Text(talk), "Good morning");
    talk.Update(0.4f);
    talk.Update(0);
    EXPECT_FLOAT_EQ(Alpha(talk), 1);
    EXPECT_TRUE(talk.IsShown());
    // The text box is the layer's.
    EXPECT_EQ(SafeCast<CText>(talk.animator.GetModel("_$text"))->style.width, 592);
}

TEST_F(CQuestTalkTest, RemarkDuringTheFadeOfAFullyShownPanelWaitsForIt)
{
    CQuestTalk talk;
    talk.Say("first");
    talk.Update(0.347f);
    talk.Update(0.002f);   // all but shown, the fade still running
    ASSERT_GT(Alpha(talk), 0.99f);
    EXPECT_FALSE(talk.Say("second"));
    EXPECT_FALSE(talk.IsShown());   // the first one went at once
    talk.Update(0.01f);
    EXPECT_EQ(Text(talk), "second");
    EXPECT_EQ(talk.animator.GetCurrentAnimationName(), "show");
}

TEST_F(CQuestTalkTest, RemarkDuringAPartialFadeIsLost)
{
    CQuestTalk talk;
    talk.Say("first");
    talk.Update(0.1f);
    EXPECT_FALSE(talk.Say("second"));
    for (int i = 0; i < 10; ++i)
        talk.Update(0.1f);
    EXPECT_EQ(Text(talk), "first");
    talk.HideAtOnce();
    EXPECT_FALSE(talk.IsShown());
    talk.Update(0.1f);
    EXPECT_EQ(Text(talk), "first");
}

TEST_F(CQuestTalkTest, FadeOutTakesTimeInProportionToTheTransparency)
{
    CQuestTalk talk;
    talk.Say("first");
    talk.Update(0.175f);
    talk.Update(0);   // half shown
    talk.HideAtOnce();
    EXPECT_EQ(talk.animator.GetCurrentAnimationName(), "hide");
    auto* fade = SafeCast<CAnimFunction1D>(talk.animator.GetAnimation("hide")->FindFunction("hide"));
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->spline.keys[0].value, 0.5f);
    EXPECT_FLOAT_EQ(fade->spline.keys[1].t, 0.175f);
    EXPECT_FALSE(talk.IsShown());
}

TEST_F(CQuestTalkTest, OnlyThePanelTheGlobalNamesClearsIt)
{
    auto first = std::make_unique<CQuestTalk>();
    auto second = std::make_unique<CQuestTalk>();
    first.reset();
    EXPECT_EQ(CurrentQuestTalk, second.get());
    second.reset();
    EXPECT_EQ(CurrentQuestTalk, nullptr);
}

TEST_F(CQuestTalkTest, RemarkSaidBeforeTheNextUpdateAfterACloseUpClosedOverAnEmptyPanelIsShown)
{
    // The demo's last puzzle closes its close-up and the closing film covers
    // the scene, whose HUD bar (and so this panel) is not updated until the
    // film has gone; the film's end says the closing words at once.
    TPopupQuest quest;
    TXmlNode root("file");
    ParseXml("<VIEW name=\"box\" type=\"child\"/>", root);
    TXmlNode* element = nullptr;
    root.NextChild(&element);
    CView box(*element, &quest);
    quest.popup = &box;
    CQuestTalk talk;
    talk.Say("first");
    talk.Update(0.4f);
    talk.HideAtOnce();
    talk.Update(0.02f);   // empty and at rest, over the close-up
    ASSERT_FALSE(talk.IsShown());
    quest.popup = nullptr;
    talk.HideOnViewChange();
    EXPECT_TRUE(talk.Say("greeting"));
    talk.Update(0.4f);
    talk.Update(0);
    EXPECT_EQ(Text(talk), "Good morning");
    EXPECT_TRUE(talk.IsShown());
}
