// The guide character on the game's own data: its figure, its appearance,
// the clicks on it, an appearance cut short by the scene's end, and the
// script globals that drive it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/TDisplay.h"
#include "engine/data/TXmlNode.h"
#include "quest/CBottomPanel.h"
#include "quest/CEventManager.h"
#include "quest/CQuest.h"
#include "quest/Professor.h"
#include "scene/SceneModels.h"
#include "scene/dynamic/CDynMeshObject.h"
#include "scene/dynamic/CDynamicObject.h"
#include "screens/menus/CConfirmMenu.h"
#include "screens/menus/Diary.h"
#include "tests/screens/MenuTestEnv.h"
#include "ui/TQuestEvent.h"
#include "views/effects/CCharacterEffect.h"

namespace {

const char* const kParts[] = {"arm", "flask", "key", "shoulder", "forearm", "cepohca", "blik6"};

// The game scene with its HUD bar and guide, the current player "ann".
class ProfessorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallSceneModels();
        ProfileStore()->AddUser("ann");
        ProfileStore()->SetCurrentUser("ann");
        quest = std::make_unique<CQuest>();
        // On top, as while the game is played.
        WindowManager->Show(quest.get());
        ASSERT_NE(quest->GetHudBar(), nullptr);
        guide = quest->GetHudBar()->GetProfessor();
        ASSERT_NE(guide, nullptr);
    }
    void TearDown() override
    {
        if (quest)
            WindowManager->Hide(quest.get());
        quest.reset();
        Display = TDisplay();
    }
    // What visible parts of the figure show, in kParts order ("1" shown, "0" hidden).
    std::string Dress()
    {
        std::string shown;
        for (const char* part : kParts) {
            CDynMeshObject* mesh = guide->GetFigure()->FindObject(part);
            shown += mesh && mesh->visible ? "1" : "0";
        }
        return shown;
    }
    float BubbleAlpha() { return guide->GetBubble()->GetAnimator().GetFloat("bubble.trans"); }
    // Guide updates of dt until the condition holds; false after 200 of them.
    template <class F>
    bool UpdateUntil(F done, float dt = 0.05f)
    {
        for (int i = 0; i < 200; ++i) {
            if (done())
                return true;
            guide->Update(dt);
        }
        return done();
    }

    TMenuTestEnv env;
    std::unique_ptr<CQuest> quest;
    Professor* guide = nullptr;
};

} // namespace

TEST_F(ProfessorTest, TheFigureShowsWhatTheGuideBrings)
{
    ASSERT_NE(guide->GetFigure(), nullptr) << "effects/professor.xml lacks its mesh";
    EXPECT_TRUE(guide->IsDone());
    const struct {
        const char* item;
        const char* dress;  // arm flask key shoulder forearm cepohca blik6
    } cases[] = {
        {"vial3", "1100000"},
        {"key_case", "1010000"},
        {"lamp", "0001111"},
        {"", "0001111"},
        {"vial3", "1100000"},  // from the empty-handed dress back to the flask
    };
    for (const auto& c : cases) {
        guide->Show("prof_study", c.item, "");
        EXPECT_EQ(Dress(), c.dress) << c.item;
        EXPECT_EQ(guide->GetStage(), "show");
    }
}

// The mesh takes a new "pos" only when its angle or scale changes, and redraws
// its vertices between two frames only while interpolating: the guide's
// slides must carry their move to the mesh, or the figure stands still.
TEST_F(ProfessorTest, TheFigureSlidesInFromTheRightEdgeAndOutAgain)
{
    CDynamicObject* figure = guide->GetFigure();
    ASSERT_NE(figure, nullptr);
    // The coat is worn whatever the guide brings.
    auto left = [&] { return figure->GetBounds("coat", false).left; };
    guide->Show("prof_study", "", "");
    guide->Update(0.01f);
    const int waiting = left();
    EXPECT_GE(waiting, 1280) << "the figure waits beyond the right edge";
    guide->Update(0.2f);
    guide->Update(0.2f);
    const int partWay = left();
    ASSERT_TRUE(UpdateUntil([&] { return guide->GetPhrase() == "prof_study"; }));
    guide->Update(0.05f);
    const int atRest = left();
    EXPECT_LT(partWay, waiting);
    EXPECT_LT(atRest, partWay);
    // At rest every vertex stands where the sheet places it.
    EXPECT_NEAR(atRest, 1060, 1);
    ASSERT_TRUE(UpdateUntil([&] { return guide->GetStage() == "hide"; }));
    // The mesh redraws its vertices at its own frames: the move shows within the slide.
    ASSERT_TRUE(UpdateUntil([&] { return left() > atRest || guide->IsDone(); }, 0.1f));
    EXPECT_FALSE(guide->IsDone()) << "the figure slides out";
}

TEST_F(ProfessorTest, SaysItsPhrasesInTurnThenLeavesTellingTheViewAndHandingTheItem)
{
    quest->SetScriptText("");
    guide->Show("prof_study", "key_case", "note");
    guide->AddPhrase("prof_study_key");
    EXPECT_FALSE(guide->IsDone());
    ASSERT_TRUE(UpdateUntil([&] { return guide->GetPhrase() == "prof_study"; }));
    EXPECT_EQ(guide->GetPhrases().size(), 1u);
    // The bubble keeps the phrase for its five seconds.
    for (int i = 0; i < 90; ++i)
        guide->Update(0.05f);
    EXPECT_EQ(guide->GetPhrase(), "prof_study");
    ASSERT_TRUE(UpdateUntil([&] { return guide->GetPhrase() == "prof_study_key"; }));
    ASSERT_TRUE(UpdateUntil([&] { return guide->GetStage() == "hide"; }));
    EXPECT_FALSE(guide->IsDone());
    ASSERT_TRUE(UpdateUntil([&] { return guide->IsDone(); }));
    EXPECT_EQ(env.Count("guide leaves"), 1);
    EXPECT_EQ(env.Count("quest AcquireItem key_case note"), 1);
    EXPECT_EQ(guide->GetItem(), "");
}

TEST_F(ProfessorTest, ShowWhileLeavingRestartsTheEntranceWithTheNewPhrase)
{
    guide->Show("prof_study", "", "");
    ASSERT_TRUE(UpdateUntil([&] { return guide->GetStage() == "hide"; }));
    guide->Update(0.05f);
    guide->Show("prof_later", "", "");
    EXPECT_EQ(guide->GetStage(), "show");
    EXPECT_EQ(guide->GetAnimator().GetCurrentAnimationName(), "show");
    ASSERT_EQ(guide->GetPhrases().size(), 1u);
    ASSERT_TRUE(UpdateUntil([&] { return guide->GetPhrase() == "prof_later"; }));
    EXPECT_FALSE(guide->IsDone());
    EXPECT_EQ(env.Count("guide leaves"), 0);
}

TEST_F(ProfessorTest, AClickShortensThePhraseOnlyOnceTheBubbleIsFullyShown)
{
    guide->Show("prof_study", "", "");
    guide->AddPhrase("prof_later");
    ASSERT_TRUE(UpdateUntil([&] { return guide->GetPhrase() == "prof_study"; }));
    // Fading in: the click is taken but the phrase stays.
    ASSERT_LT(BubbleAlpha(), 1.0f);
    EXPECT_TRUE(guide->OnMouseDown(600, 300));
    guide->Update(0.05f);
    EXPECT_FALSE(guide->GetBubble()->IsIdle());
    EXPECT_EQ(guide->GetPhrase(), "prof_study");
    ASSERT_TRUE(UpdateUntil([&] { return BubbleAlpha() == 1.0f; }, 0.01f));
    EXPECT_TRUE(guide->OnMouseDown(600, 300));
    // The bubble's update ends the phrase, the guide's next one takes the next.
    guide->Update(0.01f);
    guide->Update(0.01f);
    EXPECT_EQ(guide->GetPhrase(), "prof_later") << "the next phrase follows at once";
}

// The game's own frames: the window tree and the HUD bar both update the guide.
TEST_F(ProfessorTest, APhraseIsFullyShownForItsWholeTimeAtAnyFrameRate)
{
    for (const float dt : {0.02f, 0.1f}) {
        quest->ShowProf("prof_study", "", "");
        quest->AddProfFrase("prof_later");
        float shown = 0;
        for (int frame = 0; frame < 2000 && guide->GetPhrase() != "prof_later"; ++frame) {
            env.Frames(1, dt);
            if (guide->GetPhrase() == "prof_study" && BubbleAlpha() == 1.0f)
                shown += dt;
        }
        EXPECT_GE(shown, Professor::kPhraseSeconds - 0.001f) << dt;
        EXPECT_LE(shown, Professor::kPhraseSeconds + 2 * dt + 0.001f) << dt;
        for (int frame = 0; frame < 2000 && !guide->IsDone(); ++frame)
            env.Frames(1, dt);
        ASSERT_TRUE(guide->IsDone());
    }
}

TEST_F(ProfessorTest, ASceneEndingMidAppearanceLeavesTheTalkAndTheItemInOpeners)
{
    quest->ShowProf("prof_study", "key_case", "note");
    guide->Update(0.1f);
    ASSERT_EQ(quest->FindChild("professor"), guide);
    // The scene's end flushes the guide before it saves the progress.
    WindowManager->Hide(quest.get());
    quest.reset();
    quest = std::make_unique<CQuest>();
    quest->RestoreProgress();
    const auto& openers = quest->GetEventManager()->Queue(0);
    ASSERT_EQ(openers.size(), 2u);
    EXPECT_EQ(openers[0].type, "prof_talk");
    EXPECT_TRUE(openers[0].params.empty());
    EXPECT_EQ(openers[1].type, "show_acquire");
    EXPECT_EQ(openers[1].params, (std::vector<std::string>{"key_case", "note"}));
}

// The window tree's update of the guide may be the one that ends the
// appearance: the bar still takes the guide out of the scene, so that it no
// longer eats the clicks, and the scene's end has no talk to flush.
TEST_F(ProfessorTest, AGuideThatLeftInTheWindowTreesUpdateLeavesTheScene)
{
    quest->ShowProf("prof_later", "", "");
    ASSERT_EQ(quest->FindChild("professor"), guide);
    ASSERT_TRUE(UpdateUntil([&] { return guide->IsDone(); }));
    quest->GetHudBar()->Update(0.02f);
    EXPECT_EQ(quest->FindChild("professor"), nullptr);
    WindowManager->Hide(quest.get());
    quest.reset();
    EXPECT_EQ(env.Count("guide interrupted: prof_talk waits in OPENERS"), 0);
}

TEST_F(ProfessorTest, ShowProfOverACoveredSceneBringsTheGuideInAheadAndLeavesItsPhraseToTheSeenScene)
{
    quest->ShowProf("prof_later", "", "");
    EXPECT_FALSE(guide->IsDone()) << "on top the scene's own frames move the guide";
    EXPECT_EQ(guide->GetPhrase(), "");
    for (int i = 0; i < 120; ++i)
        guide->Update(0.1f);
    ASSERT_TRUE(guide->IsDone());

    // Covered: 100 steps of 0.1 s at once take the guide in, up to its
    // phrase; the phrase then stays for its whole time in the frames of the
    // scene once it is seen again (it did come and go unseen within the steps).
    TWindow cover;
    WindowManager->Show(&cover);
    quest->ShowProf("prof_study", "", "");
    EXPECT_FALSE(guide->IsDone());
    EXPECT_EQ(guide->GetPhrase(), "prof_study");
    EXPECT_EQ(env.Count("guide says prof_study"), 1);
    EXPECT_EQ(env.Count("guide leaves"), 1);
    WindowManager->Hide(&cover);
    float seen = 0;
    for (; !guide->IsDone() && seen < 20; seen += 0.1f)
        guide->Update(0.1f);
    EXPECT_TRUE(guide->IsDone());
    EXPECT_GE(seen, Professor::kPhraseSeconds);
}

TEST_F(ProfessorTest, GuideGlobalsDoNothingInProbeMode)
{
    quest->probeMode = true;
    quest->ShowProf("prof_study", "vial3", "");
    quest->AddProfFrase("prof_later");
    quest->AddPage("garden", "true");
    quest->probeMode = false;
    EXPECT_TRUE(guide->IsDone());
    EXPECT_TRUE(guide->GetPhrases().empty());
    EXPECT_EQ(quest->GetHudBar()->GetDiary()->GetPageCount(), 0);

    // A phrase queued while the guide is away comes first at the next appearance.
    quest->AddProfFrase("prof_later");
    quest->ShowProf("prof_study", "", "");
    ASSERT_EQ(guide->GetPhrases().size(), 2u);
    EXPECT_EQ(guide->GetPhrases().front(), "prof_later");
}

TEST_F(ProfessorTest, AnyTutorialAnswerButYesSwitchesTheTutorialOff)
{
    for (const char* button : {"no", "yes"}) {
        ProfileStore()->SetString("disable_tutor", "", "ann");
        quest->ShowTutorConfirm();
        auto* question = env.Top<CConfirmMenu>();
        ASSERT_NE(question, nullptr);
        env.Frames(10);
        question->OnCommand(button);
        env.Frames(20);
        EXPECT_EQ(env.Top<CConfirmMenu>(), nullptr);
        EXPECT_EQ(ProfileStore()->GetString("disable_tutor", "", "ann"), std::string(button) == "yes" ? "" : "true")
            << button;
    }
}
