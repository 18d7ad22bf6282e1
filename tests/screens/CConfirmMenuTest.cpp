/*
 * Puts the quit question, the one-button message and the in-game menu through simulated keys,
 * clicks and frames, then checks which dialog closes, what answer is recorded and when. The base
 * fixture opens a question and collects its answers in a shared list; the derived fixture adds a
 * current player, a shown game scene and a game flow for the menu's buttons to act on. Dialogs
 * fade in and out, so a test usually steps four frames before it sends input, and waits for
 * deletion before it looks at what lies beneath. A dialog pointer is dead after that wait, so its
 * state is read before it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/IGameFlow.h"
#include "quest/CGameFlow.h"
#include "quest/CQuest.h"
#include "quest/Menu.h"
#include "screens/menus/CConfirmMenu.h"
#include "screens/menus/CInfo.h"
#include "screens/menus/COptions.h"
#include "screens/menus/CQuestMenu.h"
#include "screens/menus/TMainMenu.h"
#include "tests/screens/MenuTestEnv.h"

namespace {

class CConfirmMenuTest : public ::testing::Test {
protected:
    // A live question; without an answer it is the quit question.
    CConfirmMenu* Ask(bool withAnswer, bool accept = true, bool onClose = false)
    {
        // The recorder's verdict is fixed here: with accept false it refuses, which lets a test
        // see whether the question stays open.
        auto* question =
            OpenInMenuFader<CConfirmMenu>(std::string("deleteconfirm"), withAnswer ? new TRecordingAnswer(calls, accept) : nullptr);
        // Set before the first frame, so the mode is in place by the time the question can take
        // input.
        question->answerOnClose = onClose;
        env.Frames(4);
        return question;
    }
    // Frames until the dialog has been deleted; false when it stays.
    bool UntilDeleted(TWindow* dialog)
    {
        // The watch reads null once the dialog is deleted, so the loop can test for that without
        // touching freed memory.
        TSafePointer<TWindow*> watch(dialog);
        // Stops at the frame that deletes the dialog. A dialog that is not closing uses up the ten
        // frames and gives false.
        for (int i = 0; i < 10 && watch.GetRaw(); ++i)
            env.Frames(1);
        return !watch.GetRaw();
    }

    TMenuTestEnv env;
    std::vector<std::string> calls;
};

} // namespace

TEST_F(CConfirmMenuTest, EnterOnTheQuitQuestionQuitsAndEscapeClosesIt)
{
    auto* question = Ask(false);
    EXPECT_TRUE(question->IsKindOf(TFadedDialog::ClassId()));
    env.Key(kVkEscape);
    // Read before the wait below, which ends with the question deleted.
    EXPECT_EQ(question->GetLastAnswer(), "no");
    EXPECT_TRUE(UntilDeleted(question));
    EXPECT_FALSE(IsQuitRequested());

    question = Ask(false);
    env.Key(kVkReturn);
    EXPECT_TRUE(IsQuitRequested()) << "released at the next frame step";
}

TEST_F(CConfirmMenuTest, OnCloseTheAnswerComesOnceAfterTheFade)
{
    // Each row is one way to close. The click beside the question is still reported, as an empty
    // answer, so the recorded list holds one empty string and is not itself empty.
    struct SCase {
        std::string button;  // "" closes the question by a click beside it
        std::string answer;
    };
    const SCase cases[] = {{"_yes", "yes"}, {"_no", "no"}, {"", ""}};
    for (const SCase& c : cases) {
        calls.clear();
        // The answer refuses here, yet each row still closes: with answerOnClose set, the verdict
        // comes too late to hold the question open.
        auto* question = Ask(true, false, true);
        if (c.button.empty())
            env.Click(20, 20);
        else
            env.ClickLayer(*question, c.button);
        EXPECT_TRUE(calls.empty()) << "not at the click";
        EXPECT_TRUE(UntilDeleted(question));
        // Comparing the whole list also catches a second call, not just a wrong answer.
        EXPECT_EQ(calls, std::vector<std::string>{c.answer}) << c.button;
    }
}

TEST_F(CConfirmMenuTest, AnImmediateAnswerDecidesOnYesAndNoNeverCallsIt)
{
    auto* question = Ask(true, false);
    env.ClickLayer(*question, "_yes");
    EXPECT_EQ(calls, std::vector<std::string>{"yes"});
    EXPECT_FALSE(question->GetFader()->IsCloseRequested()) << "a refusal keeps the question open";
    // The recorder would refuse, but "no" closes without asking it. The count is checked at the
    // click and again after deletion, to rule out a late call.
    env.ClickLayer(*question, "_no");
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(UntilDeleted(question));
    EXPECT_EQ(calls.size(), 1u);

    question = Ask(true, true);
    env.ClickLayer(*question, "_yes");
    EXPECT_TRUE(question->GetFader()->IsCloseRequested());
}

TEST_F(CConfirmMenuTest, KeysWaitWhileAnotherFaderOpensOverTheQuestion)
{
    auto* question = Ask(false);
    // No frames are stepped after this, so the message has just opened when the keys arrive, while
    // the question has already faded in.
    OpenInMenuFader<CInfo>(std::string("nameinuse"));
    env.Key(kVkReturn);
    env.Key(kVkEscape);
    EXPECT_FALSE(IsQuitRequested());
    // Escape on a quit question leaves "no" behind, so an empty answer shows that the key was not
    // acted on; the quit flag alone could not tell.
    EXPECT_EQ(question->GetLastAnswer(), "");
}

TEST_F(CConfirmMenuTest, InfoClosesOnOkEnterOrEscape)
{
    // Way 0 clicks the button, 1 presses Enter and 2 presses Escape. Each pass waits for deletion,
    // so the next message opens on its own.
    for (int way = 0; way < 3; ++way) {
        auto* info = OpenInMenuFader<CInfo>(std::string("profileerror"));
        EXPECT_TRUE(info->IsKindOf(TFadedDialog::ClassId()));
        env.Frames(4);
        if (way == 0)
            env.ClickLayer(*info, "_ok");
        else
            env.Key(way == 1 ? kVkReturn : kVkEscape);
        EXPECT_TRUE(info->GetFader()->IsCloseRequested()) << way;
        EXPECT_TRUE(UntilDeleted(info));
    }
}

namespace {

// A game in progress: the player "Ada", her game scene shown.
class CQuestMenuTest : public CConfirmMenuTest {
protected:
    // The player is current and the profile read back before the scene is built, so the scene
    // starts with "Ada" in place.
    void SetUp() override
    {
        ProfileStore()->AddUser("Ada");
        ProfileStore()->SetCurrentUser("Ada");
        // As "play" does: "default" saved, then both sections read again.
        ProfileStore()->SaveSection("default");
        ProfileStore()->Reload();
        // Not deleted by the fixture: once shown, the scene belongs to the window manager, which
        // destroys it some frame after it closes.
        quest = new CQuest();
        WindowManager->Show(quest);
        // "mainmenu" makes the menu scene through the program's game flow.
        GameFlow = &flow;
    }
    // The global points at a member of this fixture, so it is cleared before that member is
    // destroyed.
    void TearDown() override { GameFlow = nullptr; }
    CGameFlow flow;
    CQuest* quest = nullptr;
};

} // namespace

TEST_F(CQuestMenuTest, EscapeInTheGameOpensTheMenuAndEscapeInTheMenuResumes)
{
    env.Key(kVkEscape);
    auto* menu = env.Top<CQuestMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsKindOf(TFadedDialog::ClassId()));
    env.Key(kVkEscape);  // while it fades in: neither another menu nor a close
    EXPECT_EQ(env.Top<CQuestMenu>(), menu);
    EXPECT_FALSE(menu->GetFader()->IsCloseRequested());
    env.Frames(4);
    // The second Escape must not have shown the same fader twice either, which a look at the top
    // window would miss.
    EXPECT_EQ(std::count(ShownWindows.begin(), ShownWindows.end(), menu->GetFader()), 1);
    env.Key(kVkReturn);  // nothing to confirm
    EXPECT_FALSE(menu->GetFader()->IsCloseRequested());

    env.Key(kVkEscape);
    EXPECT_TRUE(UntilDeleted(menu));
    EXPECT_EQ(WindowManager->TopWindow(), quest);
    EXPECT_EQ(WindowManager->GetTopFader(), nullptr);
    env.Key(kVkEscape);
    EXPECT_NE(env.Top<CQuestMenu>(), nullptr) << "and opens it again";
}

TEST_F(CQuestMenuTest, OptionsOpenOverTheMenuAndCloseBackToIt)
{
    quest->OnPanelCommand("menu");
    auto* menu = env.Top<CQuestMenu>();
    env.Frames(4);
    env.ClickLayer(*menu, "_options");
    auto* options = env.Top<COptions>();
    ASSERT_NE(options, nullptr);
    env.Frames(4);
    env.ClickLayer(*options, "_ok");
    EXPECT_TRUE(UntilDeleted(options));
    // The menu is the same object as before, not a new one opened after the options went.
    EXPECT_EQ(env.Top<CQuestMenu>(), menu);

    env.ClickLayer(*menu, "_exit");
    auto* question = env.Top<CConfirmMenu>();
    ASSERT_NE(question, nullptr);
    env.Frames(4);
    env.Key(kVkEscape);
    EXPECT_TRUE(UntilDeleted(question));
    EXPECT_EQ(env.Top<CQuestMenu>(), menu) << "Escape on the quit question goes back to the menu";
    EXPECT_FALSE(IsQuitRequested());
}

TEST_F(CQuestMenuTest, MainMenuShowsTheMenuSceneNextFrameAndTheClosingSceneSaves)
{
    quest->OnPanelCommand("menu");
    auto* menu = env.Top<CQuestMenu>();
    env.Frames(4);
    // Taken before the click, because the raw quest pointer dangles after the next frame.
    TSafePointer<TWindow*> game(quest);
    env.ClickLayer(*menu, "_mainmenu");
    auto* scene = SafeCast<Menu>(WindowManager->TopWindow());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(WindowManager->GetTopFader(), nullptr) << "the menu's fader goes at once";
    const std::string saved = ProfileStore()->FilePath("Ada");
    ASSERT_FALSE(saved.empty());
    // The new scene is already on top, but the old one still exists and saves as it is destroyed,
    // so no file is there yet.
    EXPECT_FALSE(std::filesystem::exists(saved));

    env.Frames(1);
    EXPECT_EQ(game.GetRaw(), nullptr);
    EXPECT_EQ(CurrentQuest, nullptr);
    EXPECT_TRUE(std::filesystem::exists(saved)) << "the game scene saved the player as it went";
    EXPECT_TRUE(ProfileStore()->VerifySection("Ada"));
    EXPECT_EQ(env.Count("event progress of Ada saved"), 1);
    // One entry means that neither the game scene nor the menu's fader is left in the list.
    EXPECT_EQ(ShownWindows, std::vector<TWindow*>{scene});
}

TEST_F(CQuestMenuTest, MainMenuShowsItsButtonPressedBeforeTheMenuSceneLoads)
{
    quest->OnPanelCommand("menu");
    auto* menu = env.Top<CQuestMenu>();
    env.Frames(4);
    TShownButtonLooks frames(env.log, "mainmenu");
    // Installed just around the click, so frames drawn before or after it are not recorded, and
    // removed before the local recorder goes out of scope.
    FrameRenderer = &frames;
    env.ClickLayer(*menu, "_mainmenu");
    FrameRenderer = nullptr;
    ASSERT_NE(SafeCast<Menu>(WindowManager->TopWindow()), nullptr);
    // The pressed look has to be drawn with the game still behind it, before the new scene takes
    // over.
    EXPECT_EQ(frames.shown, std::vector<std::string>{"down over the game"});
}

TEST_F(CQuestMenuTest, EscapeDoesNothingInTheMenuScene)
{
    WindowManager->Close(quest);
    // Gives the closed scene a frame to go, so that Escape meets the menu scene alone.
    env.Frames(1);
    auto* scene = new Menu();
    WindowManager->Show(scene);
    ProfileStore()->SetString("game_mode_Ada", "relax", "default");
    env.Key(kVkEscape);
    EXPECT_EQ(WindowManager->GetTopFader(), nullptr);
}
