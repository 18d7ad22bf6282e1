#pragma once
#include <string>
#include <vector>

#include "engine/util/TClassId.h"

class TWindow;

// What the application shell and the screens below the quest need of the game
// above them: the game scene, the main menu, the logo, faders and the video
// window. The program installs the game's implementation in GameFlow; without
// one the shell runs an empty window tree and no scene can be started.
class IGameFlow {
public:
    virtual ~IGameFlow() = default;
    // The class whose windows are faders (skipped by TopWindow).
    virtual TClassId FaderClassId() = 0;
    // Creates and shows the windows of a fresh start: the logo and the main menu.
    virtual void CreateStartWindows() = 0;
    // The picture folders those windows show first: their sheets are decoded
    // while the main window is made.
    virtual std::vector<std::string> StartFolders() { return {}; }
    // A new game scene with the quest of that name loaded ("start" for the
    // main menu's "play"), not yet shown.
    virtual TWindow* CreateGameScene(const std::string& questName) = 0;
    // A new main-menu scene with the menu quest loaded, not yet shown.
    virtual TWindow* CreateMenuScene() = 0;
    // A close request while a script call runs: the game scene remembers it and
    // sends it again once the script returns. True when the request was deferred.
    virtual bool DeferCloseRequest() = 0;
    // True while the end of a video is playing: a full-screen switch must wait.
    virtual bool BlocksFullscreenSwitch() = 0;
    // After a full-screen switch (the game scene lays out its inventory again).
    virtual void OnFullscreenSwitched() = 0;
    // Before shutdown: a video or story window on top records where play
    // resumes, and the game scene is deleted, saving the progress.
    virtual void SaveOnQuit(TWindow* topWindow) = 0;
    // True while a game scene exists.
    virtual bool GameSceneExists() = 0;
};

extern IGameFlow* GameFlow;
