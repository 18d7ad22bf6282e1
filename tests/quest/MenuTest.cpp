// The main-menu scene on the game's own data: the menu quest's view behind
// the dialog, its events and what it leaves alone.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/TDisplay.h"
#include "quest/CEventManager.h"
#include "quest/Menu.h"
#include "scene/entities/CBaseEntity.h"
#include "screens/menus/CCredits.h"
#include "screens/menus/TMainMenu.h"
#include "tests/screens/MenuTestEnv.h"
#include "ui/TQuestEvent.h"
#include "views/CView.h"

namespace {

// Holds a Menu that is created but neither loaded nor shown, so a test does both as it needs. The
// env member is built before SetUp and destroyed after TearDown, so the menu lives entirely within
// it.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last player set stays current, so "ann" is the current one and "bob" the bystander
        // whose data must survive.
        for (const char* player : {"bob", "ann"}) {
            ProfileStore()->AddUser(player);
            ProfileStore()->SetCurrentUser(player);
            ProfileStore()->SetString("cur_view", "hall", player);
        }
        menu = new Menu();
    }
    void TearDown() override
    {
        // The window must leave the manager before it is deleted, or the manager could keep a
        // dangling pointer.
        if (WindowManager && menu)
            WindowManager->Hide(menu);
        delete menu;
        Display = TDisplay();
    }
    void Post(const char* type)
    {
        // The queue is processed right after the post, so a test can check the effects on return
        // without running frames.
        menu->PostEvent(TQuestEvent(type), 0);
        menu->GetEventManager()->Process(0);
    }

    TMenuTestEnv env;
    Menu* menu = nullptr;
};

} // namespace

TEST_F(MenuTest, TheMenuQuestsFirstViewBecomesCurrentUnderTheDialog)
{
    EXPECT_EQ(menu->GetCurrentView(), nullptr);
    EXPECT_NE(CurrentQuest, menu) << "the menu never becomes the game scene";
    menu->Load("menu");
    // Stops the test here when nothing was loaded, as front() below is undefined on an empty list.
    ASSERT_FALSE(menu->GetLoadedViews().empty());
    CView* view = menu->GetCurrentView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, menu->GetLoadedViews().front());
    EXPECT_EQ(view->GetName(), "menu");
    EXPECT_EQ(view->GetValue("opened"), "+");
    EXPECT_EQ(menu->GetQuestName(), "menu");
    // The dialog is the topmost child and the view draws it at its shadow.
    EXPECT_EQ(menu->GetChildren().back(), menu->GetMainMenu());
    bool shadow = false;
    for (const auto& entity : view->GetEntities())
        shadow = shadow || entity->GetKind() == "SHADOW";
    EXPECT_TRUE(shadow);
    // No panel, and the menu's view is no place of the player's game.
    EXPECT_EQ(menu->GetCurrentPanel(), nullptr);
    EXPECT_EQ(menu->GetInventoryPanel(), nullptr);
    EXPECT_EQ(menu->GetHudBar(), nullptr);
    // "menu" is now the current view, yet the stored place is still the "hall" written by SetUp.
    EXPECT_EQ(ProfileStore()->GetString("cur_view", "", "ann"), "hall");
}

TEST_F(MenuTest, ClearWipesOnlyTheCurrentPlayersData)
{
    menu->Load("menu");
    Post("clear");
    // The fallback is empty, so a wiped value reads as "".
    EXPECT_EQ(ProfileStore()->GetString("cur_view", "", "ann"), "");
    EXPECT_EQ(ProfileStore()->GetString("cur_view", "", "bob"), "hall");
    EXPECT_EQ(env.Count("event menu clear: the data of ann wiped"), 1);
}

TEST_F(MenuTest, CreditsOpenTheCreditsAndOtherEventsAreNotTheMenus)
{
    WindowManager->Show(menu);
    menu->Load("menu");
    // Both are events of the game scene's guide, posted first to show that they open no credits.
    Post("prof_talk");
    Post("show_acquire");
    EXPECT_EQ(env.Top<CCredits>(), nullptr);
    Post("credits");
    EXPECT_NE(env.Top<CCredits>(), nullptr);
}

TEST_F(MenuTest, AMissingMenuQuestLeavesTheDialogAlone)
{
    menu->Load("absent");
    EXPECT_EQ(menu->GetCurrentView(), nullptr);
    EXPECT_TRUE(menu->GetLoadedViews().empty());
    EXPECT_EQ(menu->GetChildren().back(), menu->GetMainMenu());
    // There is no current view here, so drawing must cope with a null one; returning normally is
    // the whole check.
    menu->Draw();  // the scene draws the dialog itself
}
