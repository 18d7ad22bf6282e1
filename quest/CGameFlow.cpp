#include "quest/CGameFlow.h"

#include "engine/script/TLuaStatePool.h"
#include "engine/window/TWindowManager.h"
#include "quest/CQuest.h"
#include "quest/Menu.h"
#include "screens/menus/Logo.h"
#include "screens/TVideoWindow.h"
#include "ui/dialogs/TWindowFader.h"

namespace {
// The game scene saves its progress as it is deleted.
void DeleteGameScene()
{
    CQuest* quest = CurrentQuest;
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
    auto* menu = new Menu();
    menu->Load("menu");
    WindowManager->Show(menu);
    WindowManager->Show(new Logo());
}

bool CGameFlow::DeferCloseRequest()
{
    // The scene never closes inside a script call: its Update sends the request again.
    if (!CurrentQuest || ScriptCallDepth == 0)
        return false;
    CurrentQuest->quitRequest = true;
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
