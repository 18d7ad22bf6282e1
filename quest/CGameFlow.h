#pragma once
#include "engine/app/IGameFlow.h"

// The game's side of the application shell: start windows, faders, the game
// scene's close and save rules, and the video window's claims on quitting and
// on the full-screen switch.
class CGameFlow : public IGameFlow {
public:
    TClassId FaderClassId() override;
    void CreateStartWindows() override;
    std::vector<std::string> StartFolders() override;
    TWindow* CreateGameScene(const std::string& questName) override;
    TWindow* CreateMenuScene() override;
    bool DeferCloseRequest() override;
    bool BlocksFullscreenSwitch() override;
    void OnFullscreenSwitched() override;
    void SaveOnQuit(TWindow* topWindow) override;
    bool GameSceneExists() override;
};
