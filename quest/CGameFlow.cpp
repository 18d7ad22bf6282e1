#include "quest/CGameFlow.h"

#include "engine/script/TLuaStatePool.h"
#include "engine/window/TWindowManager.h"
#include "quest/CQuest.h"
#include "quest/Menu.h"
#include "screens/TVideoWindow.h"
#include "screens/menus/Logo.h"
#include "ui/dialogs/TWindowFader.h"

namespace {
// The quest the main-menu scene loads.
const char* const kMenuQuest = "menu";

// The game scene saves its progress as it is deleted.
void DeleteGameScene()
{
    IQuest* quest = CurrentQuest;
    if (!quest)
        return;
    if (WindowManager)
        WindowManager->Hide(quest);
    delete quest;
}
} // namespace

TClassId CGameFlow::FaderClassId() { return TWindowFader::ClassId(); }

void CGameFlow::CreateStartWindows()
{
    // The menu at the bottom, the logo playing over it.
    WindowManager->Show(CreateMenuScene());
    WindowManager->Show(new Logo());
}

std::vector<std::string> CGameFlow::StartFolders() { return Menu::FirstFolders(kMenuQuest); }

TWindow* CGameFlow::CreateGameScene(const std::string& questName)
{
    auto* quest = new CQuest();
    quest->Load(questName);
    return quest;
}

TWindow* CGameFlow::CreateMenuScene()
{
    auto* menu = new Menu();
    menu->Load(kMenuQuest);
    return menu;
}

bool CGameFlow::DeferCloseRequest()
{
    // The scene never closes inside a script call: its Update sends the request again.
    auto* quest = SafeCast<CQuest>(CurrentQuest);
    if (!quest || ScriptCallDepth == 0)
        return false;
    quest->quitRequest = true;
    return true;
}

bool CGameFlow::BlocksFullscreenSwitch() { return CurrentVideoWindow && CurrentVideoWindow->IsPlayingEnd(); }

void CGameFlow::OnFullscreenSwitched() {}

void CGameFlow::SaveOnQuit(TWindow* topWindow)
{
    if (CurrentVideoWindow) {
        if (auto* video = SafeCast<TVideoWindow>(topWindow)) {
            video->StopVideo();
            video->SaveOnQuit();
            DeleteGameScene();
        }
    }
    topWindow = WindowManager ? WindowManager->TopWindow() : nullptr;
    if (auto* story = SafeCast<TStoryWindow>(topWindow)) {
        story->SaveOnQuit();
        DeleteGameScene();
    }
}

bool CGameFlow::GameSceneExists() { return CurrentQuest != nullptr; }
