#include "platform/app/GameProgram.h"

#include "engine/app/IFrameRenderer.h"
#include "engine/app/IGameFlow.h"
#include "engine/app/IMainWindow.h"
#include "engine/app/TAppParams.h"
#include "engine/app/TApplication.h"
#include "engine/app/TContextFrameRenderer.h"
#include "engine/audio/IAudioDevice.h"
#include "engine/util/StartupTimes.h"
#include "platform/audio/TSdlAudioDevice.h"
#include "platform/crash/TSignalCrashFilter.h"
#include "platform/sdl/TSdlCursors.h"
#include "platform/sdl/TSdlMainWindow.h"
#include "platform/sdl/TSdlMessageLoop.h"
#include "platform/sdl/TSdlPointerHold.h"
#include "quest/CGameFlow.h"
#include "scene/SceneModels.h"
#include "ui/UiModels.h"

int RunGameProgram(const std::string& commandLine, bool restingScreen,
                   const std::function<std::function<void()>(TSdlMainWindow&)>& started)
{
    TSdlMainWindow window;
    if (!window.Init()) {
        ReportStartupFailure("app: the video system could not start");
        return 1;
    }
    // SDL is up: put our crash handlers back where it may have set its own.
    PinExceptionFilter();
    TSdlCursors cursors;
    SystemCursor = &cursors;
    CGameFlow game;
    // The animator models of the scene folder (fog, particles, dynamic objects)
    // and of the user interface (videos).
    InstallSceneModels();
    InstallUiModels();
    // Started, paused and resumed by the asset manager; silent when no output opens.
    TSdlAudioDevice audio;
    SetAudioDevice(&audio);
    TContextFrameRenderer renderer;
    window.restingScreen = restingScreen;
    MainWindow = &window;
    FrameRenderer = &renderer;
    GameFlow = &game;

    EngineInit();
    SetParam("cmd", commandLine);
    AppInit();
    if (!CreateMainWindow()) {
        EngineShutdown();
        SystemCursor = nullptr;
        return 1;
    }
    cursors.SetWindowIcon(window.GetSdlWindow());
    // A drag that must not stop at the screen's edge holds the pointer (the spyglass).
    TSdlPointerHold pointerHold;
    pointerHold.Attach(window.GetSdlWindow());
    PointerHold = &pointerHold;
    const std::function<void()> afterFrame = started ? started(window) : nullptr;
    {
        TStartupScope timed(kStartupFrames);
        RunMessageLoop(window, afterFrame);
    }
    PointerHold = nullptr;
    pointerHold.HoldPointer(false);
    SystemCursor = nullptr;
    audio.Free();
    SetAudioDevice(nullptr);
    window.Shutdown();
    MainWindow = nullptr;
    FrameRenderer = nullptr;
    GameFlow = nullptr;
    return 0;
}
