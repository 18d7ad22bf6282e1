/*
 * Checks the window manager's stack, its deferred deletion and its handling of input. Show and
 * Switch decide which windows are listed, Close takes one out and queues it, and the next Update
 * or the shutdown deletes it. Input events are mapped to the canvas, update the tracked mouse and
 * key state, and then reach the windows unless the pointer is hidden or a load holds them back.
 * The test windows write what happens to them into a log, so the order of events can be compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/window/TCursorManager.h"
#include "engine/window/TInputEvent.h"
#include "engine/window/TWindowManager.h"

namespace {
// Needs an identity of its own: without QM_CLASS its ClassId() would name TWindow, from which
// TScreen derives as well.
class TFaderProbe : public TWindow {
    QM_CLASS(TFaderProbe, TWindow)
};

// Counts deletions and closes itself from its click handler when asked.
class TScreen : public TWindow {
    QM_CLASS(TScreen, TWindow)
public:
    explicit TScreen(std::vector<std::string>& log, std::string n = "screen") : log(log) { SetName(n); }
    // Logs the deletion, so a window deleted twice or not at all shows up in the comparison.
    ~TScreen() override { log.push_back(GetName() + ":deleted"); }
    // Logs before closing. Close only queues the window, so the handler can still return through a
    // live object.
    bool OnMouseDown(int x, int y) override
    {
        log.push_back(GetName() + ":down(" + std::to_string(x) + "," + std::to_string(y) + ")");
        if (closeOnClick)
            WindowManager->Close(this);
        return true;
    }
    void Update(float) override { log.push_back(GetName() + ":update"); }
    bool closeOnClick = false;

private:
    std::vector<std::string>& log;
};

// A manager installed as the global for one test and destroyed after it.
class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override { CreateWindowManager(); }
    // Windows still shown are deleted here and write to log; that works because the fixture's
    // members outlive TearDown.
    void TearDown() override { DestroyWindowManager(); }
    std::vector<std::string> log;
};

TInputEvent Mouse(int type, int x, int y, int flags = 0)
{
    TInputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.flags = flags;
    return e;
}
} // namespace

TEST_F(WindowManagerTest, ClosedWindowIsDeletedOnNextUpdate)
{
    auto* s = new TScreen(log);
    s->closeOnClick = true;
    WindowManager->Show(s);
    WindowManager->HandleInput(Mouse(kInputLeftDown, 10, 10));
    // Closed from its own handler: still alive, already out of the stack.
    EXPECT_EQ(log, (std::vector<std::string>{"screen:down(10,10)"}));
    EXPECT_TRUE(ShownWindows.empty());
    EXPECT_FALSE(WindowManager->HasChildren());
    // Update is the point where closed windows are deleted, outside any handler of theirs.
    WindowManager->Update(0.1f);
    EXPECT_EQ(log.back(), "screen:deleted");
    EXPECT_TRUE(ClosedWindows.empty());
}

TEST_F(WindowManagerTest, ClosedWindowsStillQueuedAreDeletedAtShutdown)
{
    auto* s = new TScreen(log);
    WindowManager->Show(s);
    WindowManager->Close(s);
    // The second Close must not queue the window again; the log below expects a single deletion.
    WindowManager->Close(s);
    DestroyWindowManager();
    EXPECT_EQ(log, (std::vector<std::string>{"screen:deleted"}));
    EXPECT_EQ(WindowManager, nullptr);
    // DestroyWindowManager has cleared the global, so TearDown is given a manager to destroy as in
    // the other tests.
    CreateWindowManager();
}

TEST_F(WindowManagerTest, ShutdownDeletesShownWindowsFrontToBack)
{
    WindowManager->Show(new TScreen(log, "a"));
    WindowManager->Show(new TScreen(log, "b"));
    DestroyWindowManager();
    // Deletion follows the order of showing: a was shown first and goes first.
    EXPECT_EQ(log, (std::vector<std::string>{"a:deleted", "b:deleted"}));
    CreateWindowManager();
}

TEST_F(WindowManagerTest, SwitchShowsTheNewAndClosesOrHidesTheOld)
{
    auto* a = new TScreen(log, "a");
    auto* b = new TScreen(log, "b");
    auto* c = new TScreen(log, "c");
    WindowManager->Show(a);
    // With true the old window is closed, so it waits in the queue until the next Update.
    WindowManager->Switch(b, a, true);
    EXPECT_EQ(WindowManager->TopWindow(), b);
    WindowManager->Update(0);
    // The closed window is gone before the shown ones are updated, so a gets no update of its own.
    EXPECT_EQ(log, (std::vector<std::string>{"a:deleted", "b:update"}));
    // With false b is only hidden: it loses its parent but stays alive and can be shown again,
    // which also returns it to the windows deleted at shutdown.
    WindowManager->Switch(c, b, false);
    EXPECT_EQ(ShownWindows, (std::vector<TWindow*>{c}));
    EXPECT_EQ(b->GetParent(), nullptr);
    // Showing a shown window again neither duplicates nor reorders it.
    WindowManager->Show(b);
    WindowManager->Show(c);
    EXPECT_EQ(ShownWindows, (std::vector<TWindow*>{c, b}));
    EXPECT_EQ(WindowManager->GetChildren(), (std::vector<TWindow*>{c, b}));
}

TEST_F(WindowManagerTest, TopWindowLooksPastFaders)
{
    // The class has to be set before the lookups below, which use it to tell faders from ordinary
    // windows.
    WindowManager->SetFaderClass(TFaderProbe::ClassId());
    EXPECT_EQ(WindowManager->TopWindow(), nullptr);
    auto* scene = new TScreen(log);
    auto* fader = new TFaderProbe();
    WindowManager->Show(scene);
    EXPECT_EQ(WindowManager->GetTopFader(), nullptr);
    WindowManager->Show(fader);
    // The fader was shown last and lies on top, yet the scene beneath it is what counts as the top
    // window.
    EXPECT_EQ(WindowManager->TopWindow(), scene);
    EXPECT_EQ(WindowManager->GetTopFader(), fader);
}

TEST_F(WindowManagerTest, MousePointsAreMappedToTheCanvas)
{
    auto* s = new TScreen(log);
    WindowManager->Show(s);
    WindowManager->SetCanvasMapping(ComputeCanvasMapping(EScreenMode::Cropped, 1600, 900));
    // The 1500 pixel wide canvas starts at x 50 with scale 1.171875, so (800 - 50) / 1.171875
    // gives 640 and 450 / 1.171875 gives 384.
    WindowManager->HandleInput(Mouse(kInputLeftDown, 800, 450));
    WindowManager->SetCanvasMapping(ComputeCanvasMapping(EScreenMode::Cropped, 1024, 768));
    // The new mapping applies from the next event on: the viewport starts at -128, so screen x 0
    // is canvas x 128.
    WindowManager->HandleInput(Mouse(kInputLeftDown, 0, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"screen:down(640,384)", "screen:down(128,0)"}));
    WindowManager->HandleInput(Mouse(kInputMouseMove, 100, 200));
    EXPECT_EQ(MousePos, TPoint(228, 200));
}

TEST_F(WindowManagerTest, HeldMotionAddsUpAndReachesTheWindowsAsAMoveWhereTheMouseIs)
{
    // Records the moves it hears and the held motion each finds.
    class TDragger : public TWindow {
    public:
        bool OnMouseMove(int x, int y) override
        {
            // Taking the motion also resets it, so each move finds only what has arrived since the
            // one before.
            const TPoint d = WindowManager->TakeHeldMotion();
            moves.push_back({x, y, d.x, d.y});
            return true;
        }
        std::vector<std::vector<int>> moves;
    };
    auto* w = new TDragger();
    WindowManager->Show(w);
    WindowManager->SetCanvasMapping(ComputeCanvasMapping(EScreenMode::Cropped, 1600, 900));
    WindowManager->HandleInput(Mouse(kInputMouseMove, 800, 450));
    // For this event type x and y are a distance travelled, not a position, and so must not be
    // mapped or stored in MousePos.
    WindowManager->HandleInput(Mouse(kInputMouseHeld, 30, -7, kMouseLeftHeld));
    WindowManager->HandleInput(Mouse(kInputMouseHeld, -5, 2, kMouseLeftHeld));
    // Distances in screen pixels, unmapped; the mouse stays at its canvas point.
    EXPECT_EQ(w->moves, (std::vector<std::vector<int>>{{640, 384, 0, 0}, {640, 384, 30, -7}, {640, 384, -5, 2}}));
    EXPECT_EQ(MousePos, TPoint(640, 384));
    EXPECT_TRUE(WindowManager->IsLeftDown());
    // Button state follows the flags of every held event, so one without the left flag releases
    // the button. The window hears this event as its fourth move.
    WindowManager->HandleInput(Mouse(kInputMouseHeld, 4, 4, 0));
    EXPECT_FALSE(WindowManager->IsLeftDown());
    // While the pointer is taken from the player the motion still adds up, unheard.
    CursorManager->HideCursor();
    WindowManager->HandleInput(Mouse(kInputMouseHeld, 1, 1, 0));
    CursorManager->UnhideCursor();
    // Still four moves: the event sent under the hidden cursor was not heard. Its (1, 1) stands
    // alone because the fourth move had already taken (4, 4).
    EXPECT_EQ(w->moves.size(), 4u);
    EXPECT_EQ(WindowManager->TakeHeldMotion(), TPoint(1, 1));
    EXPECT_EQ(WindowManager->TakeHeldMotion(), TPoint());
}

TEST_F(WindowManagerTest, ButtonsAndShiftAreTracked)
{
    WindowManager->HandleInput(Mouse(kInputLeftDown, 0, 0));
    WindowManager->HandleInput(Mouse(kInputRightDown, 0, 0));
    EXPECT_TRUE(WindowManager->IsLeftDown());
    EXPECT_TRUE(WindowManager->IsRightDown());
    // A move without buttons clears both, even after a release outside the window.
    WindowManager->HandleInput(Mouse(kInputMouseMove, 0, 0));
    EXPECT_FALSE(WindowManager->IsLeftDown());
    EXPECT_FALSE(WindowManager->IsRightDown());
    WindowManager->HandleInput(Mouse(kInputMouseMove, 0, 0, kMouseLeftHeld | kMouseRightHeld));
    EXPECT_TRUE(WindowManager->IsLeftDown());
    EXPECT_TRUE(WindowManager->IsRightDown());

    TInputEvent key;
    key.type = kInputKeyDown;
    key.key = kVkShift;
    key.flags = kKeyShift;
    WindowManager->HandleInput(key);
    EXPECT_TRUE(WindowManager->IsShiftDown());
    // Another key arriving without the Shift flag must not clear the state; only the release of
    // Shift does.
    key.key = 'A';
    key.flags = 0;
    WindowManager->HandleInput(key);
    EXPECT_TRUE(WindowManager->IsShiftDown());
    key.type = kInputKeyUp;
    key.key = kVkShift;
    // The flag says that the key is Shift, not that it is down; the event type decides which way
    // the state goes.
    key.flags = kKeyShift;
    WindowManager->HandleInput(key);
    EXPECT_FALSE(WindowManager->IsShiftDown());
}

TEST_F(WindowManagerTest, InputDuringALoadIsNotHeardUntilTheFrameDrawnAfterItIsShown)
{
    // Names what it hears; the key 'L' loads a scene, the window's update
    // does when asked. Its pre-key handler hears keys before any child would.
    class TListener : public TWindow {
    public:
        bool OnPreKey(int key) override
        {
            if (key != 'L')
                heard.push_back("prekey");
            // Returning false lets the key go on to OnKey, so one key press is heard twice, as
            // "prekey" and as "key".
            return false;
        }
        bool OnMouseDown(int, int) override { return Heard("down"); }
        bool OnMouseUp(int, int) override { return Heard("up"); }
        bool OnMouseMove(int, int) override { return Heard("move"); }
        bool OnRightMouseDown(int, int) override { return Heard("right"); }
        bool OnKey(int key) override
        {
            if (key == 'L')
                WindowManager->HoldInputUntilShown();
            return Heard("key");
        }
        bool OnChar(int) override { return Heard("char"); }
        void Update(float) override
        {
            if (loadOnUpdate)
                WindowManager->HoldInputUntilShown();
            // Cleared after one use; otherwise each update would start a new hold and input would
            // never be heard again.
            loadOnUpdate = false;
        }
        bool Heard(const char* what)
        {
            heard.push_back(what);
            return true;
        }
        std::vector<std::string> heard;
        bool loadOnUpdate = false;
    };
    auto* w = new TListener();
    WindowManager->Show(w);
    // Every kind of input once; what the window heard of it.
    const auto sendAll = [w] {
        // Drops what earlier steps left behind, such as the "key" noted for L itself.
        w->heard.clear();
        // The move comes first and carries no button flags, so it also clears the right button
        // that the previous round left down.
        for (int type : {kInputMouseMove, kInputLeftDown, kInputLeftUp, kInputRightDown, kInputKeyDown, kInputChar})
            WindowManager->HandleInput(Mouse(type, 5, 5));
        return w->heard;
    };
    // Seven entries from six events, because the key press is heard by two handlers.
    const std::vector<std::string> everything{"move", "down", "up", "right", "prekey", "key", "char"};
    const std::vector<std::string> moves{"move"};
    TInputEvent load;
    load.type = kInputKeyDown;
    load.key = 'L';

    // A scene built before the loop runs holds nothing.
    WindowManager->HoldInputUntilShown();
    // No Update has run yet, so the request above is ignored and input passes straight through.
    EXPECT_EQ(sendAll(), everything);

    // Loaded under a key, then by a frame's update: each tick updates, shows
    // the last frame drawn, then draws.
    for (bool byUpdate : {false, true}) {
        if (byUpdate)
            w->loadOnUpdate = true;
        else
            WindowManager->HandleInput(load);
        // When the load comes from the window's update, the hold starts inside this call; both
        // ways need the same three updates before input is heard again.
        WindowManager->Update(0);
        EXPECT_EQ(sendAll(), moves) << "the frame drawn after the load is not shown yet";
        // Moves pass during a hold, so the mouse position stays current.
        EXPECT_EQ(MousePos, TPoint(5, 5));
        WindowManager->Update(0);
        EXPECT_EQ(sendAll(), moves) << "made while that frame was being shown, the old one on screen";
        WindowManager->Update(0);
        EXPECT_EQ(sendAll(), everything) << "shown: made at the new scene";
    }

    // A press made during the load and released after it: the release is not heard either.
    WindowManager->HandleInput(load);
    WindowManager->HandleInput(Mouse(kInputLeftDown, 5, 5));
    EXPECT_TRUE(WindowManager->IsLeftDown()) << "tracked all the same";
    // Three updates end the hold, as in the loop above, so what follows tests the release and not
    // the hold.
    for (int tick = 0; tick < 3; ++tick)
        WindowManager->Update(0);
    w->heard.clear();
    // The window never heard the press, so a lone release would reach it without its beginning;
    // the tracked button state is cleared all the same.
    WindowManager->HandleInput(Mouse(kInputLeftUp, 5, 5));
    EXPECT_TRUE(w->heard.empty());
    EXPECT_FALSE(WindowManager->IsLeftDown());
    // Only that one release is swallowed: the next press and release are both heard.
    EXPECT_EQ(sendAll(), everything);
}
