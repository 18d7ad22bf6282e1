#include "engine/app/TApplication.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/app/IFrameRenderer.h"
#include "engine/app/IGameFlow.h"
#include "engine/app/IMainWindow.h"
#include "engine/app/TAppParams.h"
#include "engine/app/TCrashReport.h"
#include "engine/app/TDisplay.h"
#include "engine/app/TFrameClock.h"
#include "engine/app/TMusicProfile.h"
#include "engine/app/TStartupResources.h"
#include "engine/assets/TAssetManager.h"
#include "engine/audio/CMusicPlayer.h"
#include "engine/audio/IAudioDevice.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TStringTable.h"
#include "engine/render/PictureDecodeAhead.h"
#include "engine/render/TRender.h"
#include "engine/text/TFontManager.h"
#include "engine/util/Log.h"
#include "engine/util/TLock.h"
#include "engine/util/TRandom.h"
#include "engine/util/Time.h"
#include "engine/window/TCanvasMapping.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TInputEvent.h"
#include "engine/window/TWindowManager.h"

IMainWindow* MainWindow = nullptr;
IFrameRenderer* FrameRenderer = nullptr;
IGameFlow* GameFlow = nullptr;

namespace {
// The current player's section as the music player sees it (stateless).
TMusicProfile MusicProfile;
const char* const kDefaultTitle = "Quillmoor: Sablemere";

// The terminal's standard error, kept when standard error moves into the log file.
int& TerminalErrorFd()
{
    static int fd = -1;
    return fd;
}

// Set by RequestQuit, consumed by the next frame step.
bool& QuitRequestFlag()
{
    static bool requested = false;
    return requested;
}

// The display and cursor settings of the profile store act on the screen:
// the store asks the display whether the desktop holds the canvas, and its
// setters switch the mode, choose the full-screen mode again or resync the
// system cursor.
void ConnectDisplaySettings(TProfileStore& store)
{
    Display.fullscreen = store.GetFullscreen();
    Display.blackBars = store.GetInt("blackbars", 1) != 0;
    store.desktopFitsCanvas = [] { return Display.DesktopFitsCanvas(); };
    store.onFullscreenToggle = [](bool on) {
        if (on != Display.fullscreen && (on || Display.DesktopFitsCanvas()))
            SwitchFullscreen(on);
    };
    store.onBlackBarsChanged = [] {
        if (!ProfileStore() || !MainWindow)
            return;
        Display.blackBars = ProfileStore()->GetInt("blackbars", 1) != 0;
        Display.ChooseDisplayMode(MainWindow->GetDesktopMode(), MainWindow->GetDisplayModes());
        if (Display.fullscreen)
            SwitchFullscreen(true);
    };
    store.onHardCursorChanged = [] {
        if (!CursorManager)
            return;
        CursorManager->SyncHardwareCursor();
        CursorManager->SetCursorMode("default");
    };
}

bool IsAltEnter(const TInputEvent& e)
{
    return e.type == kInputKeyDown && (e.flags & kKeyAltEnter) && e.key == kVkReturn;
}

// Puts the pointer back over the canvas point it was on, by the mapping as it
// stands now. A pointer that was in a black border is left where it is.
void KeepPointerOn(const TPoint& canvas)
{
    if (!MainWindow || canvas.x < 0 || canvas.y < 0 || canvas.x >= kCanvasWidth || canvas.y >= kCanvasHeight)
        return;
    const TPoint screen = CanvasToScreen(Display.GetMapping(), canvas.x, canvas.y);
    MainWindow->PlacePointer(screen.x, screen.y);
}

// The drawing half of a frame tick: the frame drawn last is shown, then the
// window tree is drawn for the next. False (nothing drawn) on a lost device.
bool PresentAndDraw()
{
    const bool presented = FrameRenderer->Present();
    if (CursorManager)
        CursorManager->SyncHardwareCursor();
    if (!presented) {
        FrameRenderer->RecoverDevice();
        return false;
    }
    FrameRenderer->ClearFrame();
    WindowManager->Render();
    return true;
}
} // namespace

void EngineInit()
{
    AppParams = new TAppParams();
    if (!ProfileStore()) {
        // A crash that the helper could not follow up: its restore and message first.
        FinishCrashRecovery();
        CreateProfileStore();
    }
    if (!AssetManager())
        CreateAssetManager();
    if (!MusicPlayer())
        CreateMusicPlayer();
    MusicPlayer()->SetProfile(&MusicProfile);
    TRender::Create();
    if (!FontManager) {
        CreateFontManager();
        FontManager->LoadFonts();
    }
    CreateWindowManager();
    if (GameFlow)
        WindowManager->SetFaderClass(GameFlow->FaderClassId());
    WindowManager->SetCanvasMapping(Display.GetMapping());
    AppParams->stringTable = std::make_unique<TStringTable>();
    LoadStringTable(*AppParams->stringTable);
    SetStringTable(AppParams->stringTable.get());
}

void AppInit()
{
    EngineSrand(static_cast<uint32_t>(std::time(nullptr)));
    const std::string title = GetString("windowtitle");
    SetParam("GameName", title.empty() ? kDefaultTitle : title);
    SetParam("Fullscreen", "0");
}

void StartErrorLog()
{
    const std::string folder = AppDataFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::fflush(stderr);
    // The terminal is the standard error the process started with.
    if (TerminalErrorFd() < 0)
        TerminalErrorFd() = dup(STDERR_FILENO);
    if (!std::freopen((folder + "/errors.txt").c_str(), "a+", stderr)) {
        // Standard error is closed by a failed reopen: put the terminal's back.
        if (TerminalErrorFd() >= 0)
            dup2(TerminalErrorFd(), STDERR_FILENO);
        LogError("app: cannot append to %s/errors.txt", folder.c_str());
        return;
    }
    SetLogMirror(TerminalErrorFd());
}

bool CreateMainWindow()
{
    StartErrorLog();
    if (!MainWindow) {
        ReportStartupFailure("app: no machine window to create");
        return false;
    }
    if (ProfileStore())
        ConnectDisplaySettings(*ProfileStore());
    Display.ChooseDisplayMode(MainWindow->GetDesktopMode(), MainWindow->GetDisplayModes());
    // A desktop too small for the canvas leaves no room for a window.
    if (!Display.fullscreen && !Display.DesktopFitsCanvas()) {
        Display.fullscreen = true;
        if (ProfileStore())
            ProfileStore()->SetInt("fullscreen", 1);
        Display.UpdateViewport();
    }
    // The sheets of the preloaded folders and of the start windows are decoded
    // while the window and its drawing context are made.
    TDecodeAheadScope decodeAhead(StartSheets());
    if (!MainWindow->Create(GetParam("GameName"), Display.fullscreen, Display.fullscreenMode, Display.UsesBlackBars())) {
        ReportStartupFailure("app: the main window or its drawing context could not be created");
        return false;
    }
    OnScreenResized();
    if (!RegisterResources()) {
        // The request stays queued: the message loop takes it first.
        LogError("app: closed while starting");
        return true;
    }
    MainWindow->Show();
    return true;
}

bool StartupCancelled() { return MainWindow && MainWindow->CloseRequested(); }

void RunFrameStep()
{
    TLockGuard guard(GlobalLock());
    if (QuitRequestFlag()) {
        QuitRequestFlag() = false;
        QuitApplication();
        return;
    }
    if (WindowManager)
        FrameTick();
}

void FrameTick()
{
    // Sounds that ended since the last frame tell their listeners first, here on the main thread.
    DeliverAudioNotices();
    TRender* render = RenderContext;
    const float dt = render ? TakeFrameStep(render->lastFrameMs, GetTimeMs()) : 0.0f;
    WindowManager->Update(dt);
    if (AssetManager())
        AssetManager()->Update(dt);
    if (MusicPlayer())
        MusicPlayer()->Update(dt);
    if (render)
        render->previousFrameMs = render->lastFrameMs;
    if (FrameRenderer)
        PresentAndDraw();
}

void ShowFrameNow()
{
    TLockGuard guard(GlobalLock());
    if (!FrameRenderer || !WindowManager)
        return;
    // The first round shows what the last tick drew and draws the tree as it
    // stands; the second shows that and draws it again, so that the next
    // tick, which begins by showing, shows the same picture.
    for (int round = 0; round < 2; ++round)
        if (!PresentAndDraw())
            return;
}

void HandleInputEvent(const TInputEvent& event)
{
    TLockGuard guard(GlobalLock());
    if (IsAltEnter(event)) {
        if (!GameFlow || !GameFlow->BlocksFullscreenSwitch())
            ToggleFullscreen();
    } else if (event.type == kInputClose) {
        QuitApplication();
    } else if (event.type != kInputQuit && WindowManager) {
        WindowManager->HandleInput(event);
    }
}

void OnCloseRequest()
{
    if (GameFlow && GameFlow->DeferCloseRequest())
        return;
    TInputEvent close;
    close.type = kInputClose;
    HandleInputEvent(close);
}

void SetAppActive(bool active)
{
    TAssetManager* assets = AssetManager();
    if (!assets)
        return;
    if (active && assets->IsInactive())
        assets->Resume();
    else if (!active && !assets->IsInactive())
        assets->Pause();
}

bool IsAppInactive()
{
    TAssetManager* assets = AssetManager();
    return assets && assets->IsInactive();
}

void ToggleFullscreen()
{
    if (Display.DesktopFitsCanvas())
        SwitchFullscreen(!Display.fullscreen);
}

void SwitchToFullscreen()
{
    if (!Display.fullscreen)
        SwitchFullscreen(true);
}

void SwitchFullscreen(bool fullscreen)
{
    TLockGuard guard(GlobalLock());
    // The machine keeps the pointer at its place in the window, which shows
    // another point of the canvas once the canvas has moved: a press that
    // switched would be released over whatever lies there now.
    const TPoint pointer = MousePos;
    Display.fullscreen = fullscreen;
    if (ProfileStore())
        ProfileStore()->SetInt("fullscreen", fullscreen ? 1 : 0);
    if (MainWindow && !MainWindow->SetFullscreen(fullscreen, Display.fullscreenMode, Display.UsesBlackBars()))
        LogError("app: the switch to %s failed", fullscreen ? "full screen" : "a window");
    // The size the window has now; a window manager that applies the switch
    // later reports the final size as a resize.
    OnScreenResized();
    KeepPointerOn(pointer);
    if (GameFlow)
        GameFlow->OnFullscreenSwitched();
}

void OnScreenResized()
{
    TLockGuard guard(GlobalLock());
    int width = 0, height = 0;
    if (MainWindow)
        MainWindow->GetDrawableSize(width, height);
    Display.SetScreenSize(width, height);
    if (FrameRenderer)
        FrameRenderer->OnDisplayChanged();
}

void OnScreenExposed()
{
    TLockGuard guard(GlobalLock());
    if (FrameRenderer)
        FrameRenderer->OnScreenLost();
}

void QuitApplication()
{
    TLockGuard guard(GlobalLock());
    // A second request while the quit message is on its way finds nothing to release.
    if (!WindowManager && !AppParams)
        return;
    if (GameFlow && WindowManager)
        GameFlow->SaveOnQuit(WindowManager->TopWindow());
    EngineShutdown();
    TInputEvent quit;
    quit.type = kInputQuit;
    HandleInputEvent(quit);
    if (MainWindow)
        MainWindow->PostQuit();
}

void RequestQuit() { QuitRequestFlag() = true; }

bool IsQuitRequested() { return QuitRequestFlag(); }

void EngineShutdown()
{
    TAssetManager* assets = AssetManager();
    if (assets)
        assets->GetDeviceLock().Enter();
    GlobalLock().Enter();
    // A game scene saves the profiles itself as its window is deleted; without
    // one the shell saves them here.
    const bool hadGameScene = GameFlow && GameFlow->GameSceneExists();
    DestroyWindowManager();
    const bool sceneSaved = hadGameScene && !GameFlow->GameSceneExists();
    if (!sceneSaved && ProfileStore())
        ProfileStore()->SaveAll(false);
    DestroyFontManager();
    DestroyMusicPlayer();
    DestroyProfileStore();
    if (assets)
        assets->ReleaseAll();
    SetStringTable(nullptr);
    TRender::Destroy();
    delete AppParams;
    AppParams = nullptr;
    if (assets)
        assets->GetDeviceLock().Leave();
    GlobalLock().Leave();
}

void ReportStartupFailure(const std::string& message)
{
    // The log line reaches the terminal too (StartErrorLog).
    LogError("%s", message.c_str());
}
