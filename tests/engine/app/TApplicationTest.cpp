#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <string>
#include <vector>

#include "engine/app/IFrameRenderer.h"
#include "engine/app/IGameFlow.h"
#include "engine/app/IMainWindow.h"
#include "engine/app/TAppParams.h"
#include "engine/app/TApplication.h"
#include "engine/app/TDisplay.h"
#include "engine/assets/TAssetManager.h"
#include "engine/data/TProfileStore.h"
#include "engine/util/TLock.h"
#include "engine/util/Time.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TInputEvent.h"
#include "engine/window/TWindowManager.h"
#include "tests/support/TestSupport.h"

namespace {
// Records what the shell asks of the machine window and the frame renderer.
class TFakeMachine : public IMainWindow, public IFrameRenderer {
public:
    SDisplayMode GetDesktopMode() override { return desktop; }
    std::vector<SDisplayMode> GetDisplayModes() override { return {desktop, {1024, 768, 32}}; }
    bool Create(const std::string& title, bool fullscreen, const SDisplayMode& mode, bool desktopMode) override
    {
        log.push_back("create " + title + (fullscreen ? " full " : " window ") + std::to_string(mode.width) +
                      (desktopMode ? " desktop" : ""));
        return createWorks;
    }
    void Show() override { log.push_back("show"); }
    bool SetFullscreen(bool fullscreen, const SDisplayMode&, bool) override
    {
        log.push_back(fullscreen ? "full" : "window");
        return true;
    }
    void GetDrawableSize(int& width, int& height) override
    {
        width = drawable.width;
        height = drawable.height;
    }
    void PlacePointer(int x, int y) override { pointerPlaced.push_back(TPoint(x, y)); }
    bool CloseRequested() override { return closeWaits; }
    void PostQuit() override { log.push_back("quit posted"); }
    void PostClose() override {}
    bool Present() override
    {
        log.push_back("present");
        return !deviceLost;
    }
    void RecoverDevice() override { log.push_back("recover"); }
    void ClearFrame() override { log.push_back("clear"); }
    void OnScreenLost() override { log.push_back("screen lost"); }
    // The renderer hears the size the display measured, with its mapping.
    void OnDisplayChanged() override
    {
        const TVec2 size = Display.GetDisplaySize();
        displays.push_back(std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y)));
    }

    SDisplayMode desktop{1920, 1080, 32};
    // What the window's drawing surface measures (0: nothing yet).
    SDisplayMode drawable{0, 0, 32};
    bool createWorks = true;
    bool closeWaits = false;
    bool deviceLost = false;
    std::vector<std::string> log;
    std::vector<std::string> displays;
    std::vector<TPoint> pointerPlaced;
};

// A shown window that logs updates, keys and its deletion into the machine log.
class TLogWindow : public TWindow {
public:
    explicit TLogWindow(std::vector<std::string>& log) : log(log) {}
    ~TLogWindow() override { log.push_back("window deleted"); }
    void Update(float dt) override { log.push_back("update " + std::to_string(static_cast<int>(dt * 1000))); }
    bool OnKey(int key) override
    {
        log.push_back("key " + std::to_string(key));
        return true;
    }

private:
    std::vector<std::string>& log;
};

class TFakeFlow : public IGameFlow {
public:
    TClassId FaderClassId() override { return nullptr; }
    void CreateStartWindows() override { WindowManager->Show(new TLogWindow(log)); }
    TWindow* CreateGameScene(const std::string&) override { return nullptr; }
    TWindow* CreateMenuScene() override { return nullptr; }
    bool DeferCloseRequest() override { return scriptRunning; }
    bool BlocksFullscreenSwitch() override { return false; }
    void OnFullscreenSwitched() override {}
    void SaveOnQuit(TWindow* top) override { log.push_back(top ? "save on quit" : "nothing to save"); }
    bool GameSceneExists() override { return false; }
    bool scriptRunning = false;
    std::vector<std::string>& log;
    explicit TFakeFlow(std::vector<std::string>& l) : log(l) {}
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Display = TDisplay();
        MainWindow = &machine;
        FrameRenderer = &machine;
        GameFlow = &flow;
        SetTimeSourceForTest([this] { return now; });
        EngineInit();
        AppInit();
    }
    void TearDown() override
    {
        if (WindowManager)
            EngineShutdown();
        DestroyAssetManager();
        SetTimeSourceForTest(nullptr);
        MainWindow = nullptr;
        FrameRenderer = nullptr;
        GameFlow = nullptr;
        Display = TDisplay();
    }
    static TInputEvent Key(int key, int flags)
    {
        TInputEvent e;
        e.type = kInputKeyDown;
        e.key = key;
        e.flags = flags;
        return e;
    }

    TSandbox sandbox;
    TFakeMachine machine;
    TFakeFlow flow{machine.log};
    int32_t now = 1000;
};
} // namespace

TEST_F(ApplicationTest, StartUpCreatesTheWindowThenTheStartWindowsThenShows)
{
    EXPECT_EQ(GetParam("GameName"), "Quillmoor: Sablemere");
    EXPECT_EQ(GetParam("Fullscreen"), "0");
    ASSERT_TRUE(CreateMainWindow());
    EXPECT_EQ(machine.log, (std::vector<std::string>{"create Quillmoor: Sablemere full 1920 desktop", "show"}));
    EXPECT_EQ(ShownWindows.size(), 1u);
    EXPECT_EQ(WindowManager->GetCanvasMapping().viewport, TRect(320, 156, 1600, 924));
}

TEST_F(ApplicationTest, ACloseRequestWaitingDuringStartUpSkipsTheRestAndTheWindowStaysHidden)
{
    machine.closeWaits = true;
    ASSERT_TRUE(CreateMainWindow());
    EXPECT_EQ(machine.log, (std::vector<std::string>{"create Quillmoor: Sablemere full 1920 desktop"}));
    EXPECT_TRUE(ShownWindows.empty());
    const std::string errors = ReadFileBytes(sandbox.Dir().Path() / "xdg/Quillmoor.Sablemere/errors.txt");
    EXPECT_NE(errors.find("app: closed while starting"), std::string::npos);
    // The message loop takes the request next: the program ends in order.
    OnCloseRequest();
    EXPECT_EQ(machine.log.back(), "quit posted");
}

TEST_F(ApplicationTest, FailedWindowCreationIsReported)
{
    machine.createWorks = false;
    EXPECT_FALSE(CreateMainWindow());
    const std::string errors = ReadFileBytes(sandbox.Dir().Path() / "xdg/Quillmoor.Sablemere/errors.txt");
    EXPECT_NE(errors.find("could not be created"), std::string::npos);
    EXPECT_TRUE(ShownWindows.empty());
}

TEST_F(ApplicationTest, FrameTickUpdatesPresentsClearsAndDraws)
{
    ASSERT_TRUE(CreateMainWindow());
    machine.log.clear();
    now += 40;
    RunFrameStep();
    now += 5000;
    machine.deviceLost = true;
    RunFrameStep();
    EXPECT_EQ(machine.log, (std::vector<std::string>{"update 40", "present", "clear", "update 100", "present", "recover"}));
    EXPECT_EQ(GlobalLock().Depth(), 0);
}

TEST_F(ApplicationTest, AltEnterSwitchesFullScreenAndBackWithoutReachingWindows)
{
    ASSERT_TRUE(CreateMainWindow());
    machine.log.clear();
    HandleInputEvent(Key(kVkReturn, kKeyAltEnter));
    EXPECT_FALSE(Display.fullscreen);
    EXPECT_EQ(WindowManager->GetCanvasMapping().viewport, TRect(0, 0, 1280, 768));
    HandleInputEvent(Key(kVkReturn, kKeyAltEnter));
    EXPECT_TRUE(Display.fullscreen);
    // Plain Enter goes to the windows.
    HandleInputEvent(Key(kVkReturn, 0));
    EXPECT_EQ(machine.log, (std::vector<std::string>{"window", "full", "key 13"}));
}

TEST_F(ApplicationTest, ASwitchKeepsThePointerOverTheCanvasPointItWasOn)
{
    // Full screen on 1920 × 1080 puts the canvas at (320, 156); a window shows it at (0, 0).
    ASSERT_TRUE(CreateMainWindow());
    struct Step {
        TPoint pointer;  // where the pointer moves before the switch (screen pixels)
        std::vector<TPoint> placed;
    };
    const Step steps[] = {
        // The pointer on the options' full-screen box: in the window it must
        // stay on the box, not land on what lies at (754, 590) there.
        {TPoint(754, 590), {TPoint(434, 434)}},
        {TPoint(434, 434), {TPoint(754, 590)}},
        // The canvas's last pixel, then its first one back full screen.
        {TPoint(1599, 923), {TPoint(1279, 767)}},
        {TPoint(0, 0), {TPoint(320, 156)}},
        // In a black border: no canvas point to keep, the pointer stays.
        {TPoint(100, 50), {}},
    };
    for (const Step& step : steps) {
        TInputEvent move;
        move.type = kInputMouseMove;
        move.x = step.pointer.x;
        move.y = step.pointer.y;
        HandleInputEvent(move);
        machine.pointerPlaced.clear();
        HandleInputEvent(Key(kVkReturn, kKeyAltEnter));
        EXPECT_EQ(machine.pointerPlaced, step.placed) << step.pointer.x << "," << step.pointer.y;
    }
}

TEST_F(ApplicationTest, TheMeasuredDrawingSurfaceFeedsMappingAndRendererAtEverySizeChange)
{
    // Full screen on a 1920 × 1080 desktop, which the window manager applies
    // after the window was made: at first the surface is the window's size.
    machine.drawable = {1280, 768, 32};
    ASSERT_TRUE(CreateMainWindow());
    EXPECT_EQ(WindowManager->GetCanvasMapping().viewport, TRect(0, 0, 1280, 768));
    struct Step {
        bool fullscreen;
        int w, h;
        TRect viewport;
    };
    const Step steps[] = {
        {true, 1920, 1080, TRect(320, 156, 1600, 924)},
        // A panel keeps the full screen lower than the canvas: it fits in whole.
        {true, 1280, 737, TRect(25, 0, 1253, 737)},
        {false, 1280, 768, TRect(0, 0, 1280, 768)},
        // The window resized from outside.
        {false, 1600, 960, TRect(0, 0, 1600, 960)},
    };
    for (const Step& step : steps) {
        machine.drawable = {step.w, step.h, 32};
        if (step.fullscreen != Display.fullscreen)
            HandleInputEvent(Key(kVkReturn, kKeyAltEnter));
        else
            OnScreenResized();
        const TCanvasMapping& m = WindowManager->GetCanvasMapping();
        EXPECT_EQ(m.viewport, step.viewport) << step.w << "x" << step.h;
        EXPECT_EQ(m, Display.GetMapping());
        // A click at the picture's centre lands at the canvas's centre (within a scaled pixel).
        const TPoint centre = ScreenToCanvas(m, step.viewport.left + step.viewport.Width() / 2,
                                             step.viewport.top + step.viewport.Height() / 2);
        EXPECT_NEAR(centre.x, 640, 1) << step.w << "x" << step.h;
        EXPECT_NEAR(centre.y, 384, 1) << step.w << "x" << step.h;
        EXPECT_EQ(machine.displays.back(), std::to_string(step.w) + "x" + std::to_string(step.h));
    }
}

TEST_F(ApplicationTest, AltEnterOnASmallDesktopDoesNothing)
{
    machine.desktop = {1024, 768, 32};
    ProfileStore()->SetInt("fullscreen", 0);
    ASSERT_TRUE(CreateMainWindow());
    // Too small for a window: started full screen instead, and remembered so.
    EXPECT_EQ(machine.log.front(), "create Quillmoor: Sablemere full 1024");
    EXPECT_TRUE(ProfileStore()->GetFullscreen());
    EXPECT_FALSE(ProfileStore()->GetBlackBars());
    machine.log.clear();
    HandleInputEvent(Key(kVkReturn, kKeyAltEnter));
    EXPECT_TRUE(Display.fullscreen);
    EXPECT_TRUE(machine.log.empty());
}

TEST_F(ApplicationTest, DisplaySettingsComeFromTheProfileAndSwitchesAreStored)
{
    ProfileStore()->SetInt("fullscreen", 0);
    ASSERT_TRUE(CreateMainWindow());
    EXPECT_EQ(machine.log.front(), "create Quillmoor: Sablemere window 1920 desktop");
    machine.log.clear();
    HandleInputEvent(Key(kVkReturn, kKeyAltEnter));
    EXPECT_TRUE(ProfileStore()->GetFullscreen());
    // The options screen's setters act on the screen.
    ProfileStore()->SetFullscreen(false);
    EXPECT_FALSE(Display.fullscreen);
    EXPECT_FALSE(ProfileStore()->GetFullscreen());
    ProfileStore()->SetFullscreen(true);
    machine.log.clear();
    ProfileStore()->SetBlackBars(false);
    EXPECT_FALSE(Display.UsesBlackBars());
    EXPECT_EQ(Display.GetScreenMode(), EScreenMode::Cropped);
    EXPECT_EQ(machine.log, (std::vector<std::string>{"full"}));
    // Changing the cursor setting brings the default pointer back.
    ASSERT_NE(CursorManager, nullptr);
    CursorManager->SetCursorMode("hand");
    ProfileStore()->SetHardCursor(true);
    EXPECT_EQ(CursorMode, "default");
}

TEST_F(ApplicationTest, CloseRequestShutsDownInOrderAndPostsQuit)
{
    ASSERT_TRUE(CreateMainWindow());
    machine.log.clear();
    flow.scriptRunning = true;
    OnCloseRequest();
    EXPECT_NE(WindowManager, nullptr);
    flow.scriptRunning = false;
    OnCloseRequest();
    EXPECT_EQ(machine.log, (std::vector<std::string>{"save on quit", "window deleted", "quit posted"}));
    EXPECT_EQ(WindowManager, nullptr);
    EXPECT_EQ(AppParams, nullptr);
    EXPECT_EQ(GlobalLock().Depth(), 0);
    // With no game scene to save them, the shell saved the profiles itself.
    EXPECT_TRUE(std::filesystem::exists(sandbox.Dir().Path() / "xdg/Quillmoor.Sablemere/0.set"));
    // Frames stop once the manager is gone; a late close finds nothing to do.
    RunFrameStep();
    OnCloseRequest();
    EXPECT_EQ(machine.log.size(), 3u);
}

TEST_F(ApplicationTest, QuitRequestedFromAHandlerRunsAtTheNextFrameStep)
{
    ASSERT_TRUE(CreateMainWindow());
    // A window that asks to quit from inside its own key handler.
    struct TQuitWindow : TWindow {
        bool OnKey(int) override
        {
            RequestQuit();
            return true;
        }
    };
    WindowManager->Show(new TQuitWindow());
    machine.log.clear();
    HandleInputEvent(Key(kVkReturn, 0));
    // The window tree under the handler is still there.
    EXPECT_NE(WindowManager, nullptr);
    EXPECT_TRUE(IsQuitRequested());
    RunFrameStep();
    EXPECT_EQ(WindowManager, nullptr);
    EXPECT_FALSE(IsQuitRequested());
    EXPECT_EQ(machine.log.back(), "quit posted");
    // The step quit instead of running a frame.
    EXPECT_EQ(std::count(machine.log.begin(), machine.log.end(), "present"), 0);
}
