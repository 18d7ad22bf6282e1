#include "screens/menus/CQuestMenu.h"

#include "engine/app/IGameFlow.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TWindowManager.h"
#include "screens/menus/CConfirmMenu.h"
#include "screens/menus/COptions.h"
#include "screens/menus/MenuFader.h"
#include "ui/IQuest.h"

CQuestMenu::CQuestMenu(TDialogFader* fader) : TFadedDialog(fader, "dialogs/menu_quest/")
{
    AddButton("resume", "_resume", "def");
    AddButton("options", "_options", "def");
    AddButton("mainmenu", "_mainmenu", "def");
    AddButton("exit", "_exit", "def");
    SetText("_$caption", "menu", false, false, "buttons_jacob");
    if (fader)
        fader->AddPending(this);
}

bool CQuestMenu::OnKey(int key)
{
    OkOrCloseOnKey(*this, key);
    return true;
}

void CQuestMenu::OnCommand(const std::string& name)
{
    if (name == "resume") {
        if (fader)
            fader->RequestClose();
    } else if (name == "options") {
        OpenInMenuFader<COptions>();
    } else if (name == "mainmenu") {
        LeaveToMainMenu();
    } else if (name == "exit") {
        OpenInMenuFader<CConfirmMenu>(std::string("quitconfirm"), nullptr);
    }
}

void CQuestMenu::LeaveToMainMenu()
{
    // The main-menu scene takes a while to load: the button stays pressed on screen meanwhile.
    ShowPressedNow("mainmenu");
    TWindow* menu = GameFlow ? GameFlow->CreateMenuScene() : nullptr;
    if (!menu)
        LogError("menu: no main menu to go back to: the program has no game flow");
    // Gone at once, without the hide animation; deleted at the next update with this dialog.
    if (fader)
        fader->Close();
    // The game scene saves the progress as it is deleted, at the next update.
    if (WindowManager && CurrentQuest)
        WindowManager->Close(CurrentQuest);
    LogEvent("view", "leave the game for the main menu");
    if (WindowManager && menu)
        WindowManager->Show(menu);
    else
        delete menu;
}
