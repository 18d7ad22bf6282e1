/*
 * Tests the main menu from the title scene through to the start of the game scene, on the real
 * assets and a headless device. A test shows the menu scene, adds a player where it needs one,
 * then sends commands or canvas clicks and steps the window manager. Results are read from the
 * topmost dialog, the profile store, the shown windows, CurrentQuest and the event log. Because
 * much of that state is global, tests that loop over cases rebuild the whole environment for each
 * case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "animation/CSpriteAnimModel.h"
#include "engine/app/IGameFlow.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/text/CText.h"
#include "quest/CBottomPanel.h"
#include "quest/CGameFlow.h"
#include "quest/CQuest.h"
#include "quest/Menu.h"
#include "quest/Professor.h"
#include "screens/menus/CChooseMode.h"
#include "screens/menus/CChoosePlayer.h"
#include "screens/menus/CConfirmMenu.h"
#include "screens/menus/CEnterName.h"
#include "screens/menus/CInfo.h"
#include "screens/menus/CQuestMenu.h"
#include "screens/menus/TMainMenu.h"
#include "tests/screens/MenuTestEnv.h"

namespace {

// Owns the game flow and a replaceable environment. The flow is declared before the environment,
// so it is destroyed after it, and GameFlow is already null by then.
class TMainMenuTest : public ::testing::Test {
protected:
    // "play" starts the game scene through the program's game flow.
    void SetUp() override
    {
        GameFlow = &flow;
        Restart();
    }
    void TearDown() override { GameFlow = nullptr; }
    // A fresh sandbox: profile store, window tree and log.
    void Restart()
    {
        // The old environment must be gone before the new one is built: its destructor tears down
        // global managers and the log sink, and would otherwise take away those just created for
        // its successor.
        envHolder.reset();
        envHolder = std::make_unique<TMenuTestEnv>();
        // Both pointed into the window tree that went with the old environment.
        menu = nullptr;
        mainMenu = nullptr;
    }
    // The main-menu scene shown as at start-up.
    void ShowMenu()
    {
        menu = new Menu();
        menu->Load("menu");
        WindowManager->Show(menu);
        mainMenu = menu->GetMainMenu();
    }
    // Makes the player current as well. An empty mode leaves the key "game_mode_<name>" unset,
    // which is what makes "play" ask for a mode; the key lives in the "default" section, not in
    // the player's own.
    void AddPlayer(const std::string& name, const std::string& mode = std::string())
    {
        ProfileStore()->AddUser(name);
        ProfileStore()->SetCurrentUser(name);
        if (!mode.empty())
            ProfileStore()->SetString("game_mode_" + name, mode, "default");
    }
    bool IsShown(const TWindow* w) const
    {
        return std::find(ShownWindows.begin(), ShownWindows.end(), w) != ShownWindows.end();
    }

    CGameFlow flow;
    std::unique_ptr<TMenuTestEnv> envHolder;
    TMenuTestEnv& env() { return *envHolder; }
    Menu* menu = nullptr;
    TMainMenu* mainMenu = nullptr;
};

} // namespace

TEST_F(TMainMenuTest, IsADialogOfTheMenuScene)
{
    ShowMenu();
    EXPECT_TRUE(mainMenu->IsKindOf(TMainMenu::ClassId()));
    EXPECT_TRUE(mainMenu->IsKindOf(TWindow::ClassId()));
    EXPECT_EQ(mainMenu->GetParent(), menu);
    // The folder's layers lie on the canvas: the player area is the layer's rectangle.
    EXPECT_EQ(mainMenu->GetPlayerArea(), AssetManager()->GetLayers("dialogs/mainmenu/")->FindLayer("_chooseplayer")->GetRect());
    ASSERT_NE(mainMenu->GetWelcomeText(), nullptr);
    ASSERT_NE(mainMenu->GetPlayerText(), nullptr);
    EXPECT_EQ(mainMenu->GetWelcomeText()->text, GetString("change_player"));
    EXPECT_EQ(mainMenu->GetButtons().size(), 3u);
}

TEST_F(TMainMenuTest, WithoutAPlayerTheNameEntryReopensWhileTheMenuIsOnTop)
{
    ShowMenu();
    // A plain window on top is enough to hold the name entry back; three updates give the menu the
    // chance to open it wrongly.
    auto* cover = new TWindow();  // the logo, say
    WindowManager->Show(cover);
    env().Frames(3);
    EXPECT_EQ(env().TopDialog(), nullptr) << "not while another window covers the menu";

    WindowManager->Close(cover);
    env().Frames(1);
    auto* entry = env().Top<CEnterName>();
    ASSERT_NE(entry, nullptr);
    env().Frames(4);
    EXPECT_EQ(env().Top<CEnterName>(), entry) << "one entry while its fader is on top";

    // Without a player there is nothing to cancel to: the button shows greyed
    // out and a click on it leaves the entry as it is.
    env().ClickLayer(*entry, "_cancel");
    env().Frames(10);
    EXPECT_EQ(env().Top<CEnterName>(), entry);

    env().Type("Ada");
    env().Key(kVkReturn);
    env().Frames(10);
    EXPECT_EQ(ProfileStore()->GetCurrentUser(), "Ada");
    EXPECT_EQ(env().TopDialog(), nullptr) << "the entry does not come back once a player exists";
    EXPECT_EQ(mainMenu->GetPlayerText()->text, "Ada");
    // The stored list has a semicolon on both sides of the name, even with a single player.
    EXPECT_EQ(ProfileStore()->GetString("users", ""), ";Ada;");
}

TEST_F(TMainMenuTest, FirstNameMustBeFree)
{
    ShowMenu();
    // Adding a user does not select it, so the current user is still "default" when the taken name
    // is refused below.
    ProfileStore()->AddUser("Ada");
    EXPECT_FALSE(mainMenu->OnNameEntered("Ada"));
    EXPECT_EQ(ProfileStore()->GetCurrentUser(), "default");
    EXPECT_TRUE(mainMenu->OnNameEntered("Bea"));
    EXPECT_EQ(ProfileStore()->GetCurrentUser(), "Bea");
}

TEST_F(TMainMenuTest, PlayWithoutAModeAsksForItAndOkStartsTheGameOnTheNextFrame)
{
    // `stored` is the mode expected in the profile store afterwards; empty means that nothing was
    // chosen and no game may start. The first row shows that "_ok" without a choice stores
    // "relax".
    struct SCase {
        std::vector<std::string> buttons;
        std::string stored;
    };
    // A layer clicked, or a key: Enter is "ok", Escape "cancel".
    const SCase cases[] = {
        {{"_ok"}, "relax"},
        {{"_expert", "_ok"}, "expert"},
        {{"_cancel"}, ""},
        {{"_expert", "Return"}, "expert"},
        {{"_expert", "Escape"}, ""},
    };
    for (const SCase& c : cases) {
        Restart();
        ShowMenu();
        AddPlayer("Ada");
        mainMenu->OnCommand("play");
        auto* mode = env().Top<CChooseMode>();
        ASSERT_NE(mode, nullptr);
        env().Frames(4);
        for (const std::string& button : c.buttons) {
            if (button == "Return" || button == "Escape")
                env().Key(button == "Return" ? kVkReturn : kVkEscape);
            else
                env().ClickLayer(*mode, button);
        }
        // Checked before another frame runs: the answer is stored by the click or key itself, not
        // at the end of the fade.
        EXPECT_EQ(ProfileStore()->GetString("game_mode_Ada", "", "default"), c.stored);

        // The dialog fades out, closes, and is deleted at the following update,
        // which then plays at once.
        TSafePointer<TWindow*> watch(mode);
        // The safe pointer turns null once the dialog is deleted. The check stands before the
        // step, so it covers the frames up to the deleting update but not that update's result,
        // which may already be a running game. Ten frames bound the wait.
        for (int i = 0; i < 10 && watch.GetRaw(); ++i) {
            EXPECT_EQ(CurrentQuest, nullptr);
            env().Frames(1);
        }
        ASSERT_EQ(watch.GetRaw(), nullptr);
        if (c.stored.empty()) {
            EXPECT_EQ(CurrentQuest, nullptr);
            EXPECT_TRUE(IsShown(menu));
            continue;
        }
        ASSERT_NE(CurrentQuest, nullptr) << c.stored;
        EXPECT_EQ(SafeCast<CQuest>(CurrentQuest)->GetQuestName(), "start");
        EXPECT_EQ(WindowManager->TopWindow(), CurrentQuest);
        EXPECT_FALSE(IsShown(menu)) << "the game scene replaces the menu scene";
        EXPECT_FALSE(ProfileStore()->gameStarting);
    }
}

TEST_F(TMainMenuTest, PlayWithAModeStartsAtOnceUnlessTheProfileIsDamaged)
{
    for (bool damaged : {false, true}) {
        Restart();
        ShowMenu();
        AddPlayer("Ada", "relax");
        // Gives the player's section some content and saves it, so that there is a file on disk
        // for the damaged case to overwrite.
        ProfileStore()->SetString("note", "saved", "Ada");
        ASSERT_TRUE(ProfileStore()->SaveSection("Ada"));
        if (damaged)
            std::ofstream(ProfileStore()->FilePath("Ada"), std::ios::binary | std::ios::trunc) << "damaged";

        mainMenu->OnCommand("play");
        // Holds in both cases: the flag is down whether the game scene came up or the error dialog
        // did.
        EXPECT_FALSE(ProfileStore()->gameStarting) << "lowered on every way out";
        if (damaged) {
            auto* info = env().Top<CInfo>();
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->GetTextKey(), "profileerror");
            EXPECT_EQ(CurrentQuest, nullptr);
            EXPECT_TRUE(IsShown(menu));
        } else {
            ASSERT_NE(CurrentQuest, nullptr);
            EXPECT_EQ(SafeCast<CQuest>(CurrentQuest)->GetQuestName(), "start");
            EXPECT_EQ(WindowManager->TopWindow(), CurrentQuest);
            EXPECT_FALSE(IsShown(menu));
        }
    }
}

TEST_F(TMainMenuTest, PlayShowsItsButtonPressedBeforeTheGameSceneLoads)
{
    ShowMenu();
    AddPlayer("Ada", "relax");
    // Records the look of "play" when a frame is cleared and keeps it when that frame is
    // presented. The single entry "down" therefore means one frame was shown, with the button
    // pressed and no scene yet; a frame drawn later would read "down over the game".
    TShownButtonLooks frames(env().log, "play");
    FrameRenderer = &frames;
    env().ClickLayer(*mainMenu, "_play");
    // Uninstalled before the assertion, which leaves the test on failure while `frames` is a local
    // object.
    FrameRenderer = nullptr;
    ASSERT_NE(CurrentQuest, nullptr);
    EXPECT_EQ(frames.shown, std::vector<std::string>{"down"});
}

TEST_F(TMainMenuTest, HoverColoursChangeOncePerCrossingOfThePlayerArea)
{
    ShowMenu();
    AddPlayer("Ada", "relax");
    env().Frames(1);
    const TRect area = mainMenu->GetPlayerArea();
    const uint32_t hover = 0xFFD3E8B1u, normal = 0xFFABC089u;
    CText* texts[] = {mainMenu->GetWelcomeText(), mainMenu->GetPlayerText()};
    EXPECT_FALSE(mainMenu->OnMouseMove(area.left + 5, area.top + 5)) << "a move is never consumed";
    for (CText* t : texts)
        EXPECT_EQ(t->style.color, hover);
    // Zero is neither of the two colours, so it survives only if the second move inside leaves the
    // text alone. The same trick is used below for a second move outside.
    texts[0]->style.color = 0;  // a second move inside must not colour again
    mainMenu->OnMouseMove(area.left + 20, area.top + 20);
    EXPECT_EQ(texts[0]->style.color, 0u);

    mainMenu->OnMouseMove(area.right, area.top + 5);  // the right edge is outside
    for (CText* t : texts)
        EXPECT_EQ(t->style.color, normal);
    texts[1]->style.color = 0;
    mainMenu->OnMouseMove(area.right + 50, area.top + 5);
    EXPECT_EQ(texts[1]->style.color, 0u);
}

TEST_F(TMainMenuTest, APressInThePlayerAreaOpensThePlayerList)
{
    ShowMenu();
    AddPlayer("Ada", "relax");
    env().Frames(1);
    const TRect area = mainMenu->GetPlayerArea();
    // Three pixels up from the bottom, since the rectangle's far edges are outside it, as the
    // hover test shows for the right one.
    env().Click(area.left + 3, area.bottom - 3);
    ASSERT_NE(env().Top<CChoosePlayer>(), nullptr);
}

TEST_F(TMainMenuTest, ExitAsksBeforeQuitting)
{
    ShowMenu();
    AddPlayer("Ada", "relax");
    env().Frames(1);
    mainMenu->OnCommand("exit");
    auto* question = env().Top<CConfirmMenu>();
    ASSERT_NE(question, nullptr);
    // Lets the question fade in first; a press made while it is still appearing would not reach
    // its button.
    env().Frames(4);
    EXPECT_FALSE(IsQuitRequested());
    env().ClickLayer(*question, "_yes");
    EXPECT_TRUE(IsQuitRequested()) << "released at the next frame step, not under the button";
}

TEST_F(TMainMenuTest, ADialogIsNotToldOfPressesMadeBeforeItWasShown)
{
    // Every button that opens a dialog or a question, pressed again while its
    // dialog fades in: two and three clicks 100 ms apart, and a second press
    // held over into the shown dialog. 2 s later the dialog is open as the
    // first click left it: not closed by a press "outside" it, no button of it
    // pressed. Rows in the game open over the game scene (the last two over the
    // in-game menu).
    struct SOpener {
        const char* what;
        bool inGame;
        const char* overMenu;  // the opener: a layer of the in-game menu, opened and shown first
        const char* layer;     // else the opener: a layer of the main menu, a model of the HUD bar
        const char* folder;    // the dialog it opens
        // False for the player area, which opens its dialog without logging a button command; the
        // expected command count is then 0 instead of 1.
        bool isButton;
    };
    const SOpener openers[] = {
        {"play", false, nullptr, "_play", "dialogs/mode/", true},
        {"options", false, nullptr, "_options", "dialogs/options/", true},
        {"quit", false, nullptr, "_exit", "dialogs/confirm/", true},
        {"the player list", false, nullptr, "_chooseplayer", "dialogs/change_player/", false},
        {"the in-game menu", true, nullptr, "_menu", "dialogs/menu_quest/", true},
        {"the journal", true, nullptr, "book", "diary/back/", true},
        {"options of the in-game menu", true, "_options", nullptr, "dialogs/options/", true},
        {"quit of the in-game menu", true, "_exit", nullptr, "dialogs/confirm/", true},
    };
    // Adding 0.5 rounds to the nearest step count, so that a quotient just under a whole number
    // does not lose a frame: 0.1 s gives 5 steps and 2 s gives 100.
    const auto frames = [this](float seconds) { env().Frames(static_cast<int>(seconds / 0.02f + 0.5f), 0.02f); };
    for (const SOpener& o : openers) {
        for (const char* way : {"twice", "three times", "held over"}) {
            const std::string row = std::string(o.what) + ", " + way;
            Restart();
            ShowMenu();
            // Without a mode "play" opens the mode dialog, which the first row needs; with "relax"
            // it starts the game at once, which the in-game rows need.
            AddPlayer("Ada", o.inGame ? "relax" : "");
            env().Frames(1);
            TPoint at;
            if (!o.inGame) {
                at = TMenuTestEnv::Centre(*mainMenu, o.layer);
            } else {
                mainMenu->OnCommand("play");
                auto* quest = SafeCast<CQuest>(CurrentQuest);
                ASSERT_NE(quest, nullptr) << row;
                // The guide's welcome takes the bar's presses while it is on screen.
                for (float t = 0; t < 30 && !quest->GetHudBar()->GetProfessor()->IsDone(); t += 0.1f)
                    env().Frames(1);
                // Rows that open from the in-game menu press the bar's "_menu" first; the others
                // press their own opener on the bar.
                auto* model = SafeCast<CSpriteAnimModel>(quest->GetHudBar()->GetModel(o.overMenu ? "_menu" : o.layer));
                ASSERT_NE(model, nullptr) << row;
                at = TPoint(static_cast<int>(model->pos.Get().x), static_cast<int>(model->pos.Get().y));
                if (o.overMenu) {
                    env().Click(at.x, at.y);
                    // A full second, so that the in-game menu is live before the presses under
                    // test go to its layer.
                    frames(1);
                    auto* menuDialog = env().Top<CQuestMenu>();
                    ASSERT_NE(menuDialog, nullptr) << row;
                    at = TMenuTestEnv::Centre(*menuDialog, o.overMenu);
                }
            }
            // Marks the log here so that the steps that led to the opener, such as opening the
            // in-game menu, are not counted.
            const size_t from = env().log.size();
            env().Click(at.x, at.y);
            frames(0.1f);
            if (std::string(way) == "held over") {
                // The press falls 0.1 s after the first click, during the fade, and the release
                // 0.5 s later, when the dialog is already shown.
                env().Input(kInputLeftDown, at.x, at.y);
                frames(0.5f);
                env().Input(kInputLeftUp, at.x, at.y);
            } else {
                env().Click(at.x, at.y);
                if (std::string(way) == "three times") {
                    frames(0.1f);
                    env().Click(at.x, at.y);
                }
            }
            frames(2);
            const std::vector<std::string> since(env().log.begin() + static_cast<long>(from), env().log.end());
            // Matches whole lines, such as "dialog open dialogs/mode/", so other dialogs in the
            // log do not count.
            const auto count = [&since](const std::string& what) {
                return std::count(since.begin(), since.end(), "dialog " + what);
            };
            EXPECT_EQ(count("open " + std::string(o.folder)), 1) << row;
            EXPECT_EQ(count("live " + std::string(o.folder)), 1) << row;
            EXPECT_EQ(count("hide " + std::string(o.folder)), 0) << row;
            // Counts commands of any button. The suffix " command" has 8 characters, and the size
            // check keeps the subtraction from wrapping: "button play command" has 19, so the text
            // from position 11 is compared.
            const auto commands = std::count_if(since.begin(), since.end(), [](const std::string& line) {
                return line.rfind("button ", 0) == 0 && line.size() > 8 && line.substr(line.size() - 8) == " command";
            });
            EXPECT_EQ(commands, o.isButton ? 1 : 0) << row << ": only the opener's";
            EXPECT_EQ(ProfileStore()->GetCurrentUser(), "Ada") << row;
            // The mode is as it was set up: empty outside the game, so the extra presses confirmed
            // nothing in the mode dialog.
            EXPECT_EQ(ProfileStore()->GetString("game_mode_Ada", "", "default"), o.inGame ? "relax" : "") << row;
            EXPECT_FALSE(IsQuitRequested()) << row;
        }
    }
}
