#pragma once
#include <vector>

#include "engine/util/TClassId.h"
#include "engine/window/TCanvasMapping.h"
#include "engine/window/TWindow.h"

struct TInputEvent;

// The root of the window tree and the owner of every top-level window: keeps
// the stack of shown windows (mirrored as its child list), updates and draws the
// tree once per frame, and is the entry of input after the event entry: it maps
// screen pixels to the canvas, tracks buttons, Shift and the mouse, and routes
// the event. Closing is deferred: a closed window is deleted at the start of the
// next update, so a window may close itself from inside its own handlers.
class TWindowManager : public TWindow {
    QM_CLASS(TWindowManager, TWindow)
public:
    TWindowManager();

    void Draw() override { Render(); }
    void DrawOverlay() override;
    void Update(float dt) override;
    void Render();

    // Window stack. Show takes ownership; showing a shown window again changes
    // nothing (it is not brought to the front).
    void Show(TWindow* w);
    // Takes w out of the stack at once and deletes it at the next update. A
    // window that is not shown is still deleted; closing twice is harmless.
    void Close(TWindow* w);
    // Takes w out of the stack and hands it back to the caller.
    void Hide(TWindow* w);
    void Switch(TWindow* newWindow, TWindow* oldWindow, bool close);
    // The topmost shown window that is not a fader; null when none.
    TWindow* TopWindow() const;
    // The topmost shown window when it is a fader, else null.
    TWindow* GetTopFader() const;
    // The class whose windows are faders (the user interface installs it).
    void SetFaderClass(TClassId id) { faderClass = id; }

    void HandleInput(const TInputEvent& event);
    // A scene is being loaded from an input handler or a frame update,
    // blocking the main thread: the presses, releases and keys taken from now
    // until the tick after the one that shows the frame drawn after the load
    // were made at a screen that did not answer or did not show the new scene
    // yet, and no window hears them, whatever handler would (moves still go
    // through, and the buttons, Shift and the mouse are tracked as ever). The
    // release of a dropped left press is dropped too, even after that frame. A
    // load outside both (before the loop runs) holds nothing.
    void HoldInputUntilShown();
    void SetCanvasMapping(const TCanvasMapping& m) { mapping = m; }
    const TCanvasMapping& GetCanvasMapping() const { return mapping; }

    // Held relative motion (kInputMouseHeld): screen pixels moved since the
    // last take, then zero. Each held motion reaches the windows as a mouse
    // move at the unchanged mouse position, whose handler takes it.
    TPoint TakeHeldMotion();
    void AddHeldMotion(int dx, int dy);

    bool IsLeftDown() const { return leftDown; }
    bool IsRightDown() const { return rightDown; }
    bool IsShiftDown() const { return shiftDown; }

    // Deletes every shown and closed window, then the manager; used by
    // DestroyWindowManager and by tests.
    static void DestroyAll(TWindowManager* manager);

    bool leftDown = false;
    bool rightDown = false;
    bool shiftDown = false;

private:
    bool IsFader(const TWindow* w) const;
    void DeleteClosedWindows();
    void UpdateWindows(float dt);

    // True when the windows must not hear a press, release or key (HoldInputUntilShown).
    bool DropsHeldInput(const TInputEvent& e);

    TCanvasMapping mapping;
    TClassId faderClass = nullptr;
    TPoint heldMotion;
    // Updates ended, and the count from which input is heard again.
    unsigned updatedFrames = 0;
    unsigned inputHeldUntil = 0;
    bool leftPressDropped = false;
    // Input handlers and updates running now.
    int handlerDepth = 0;
};

// The single manager, null before start-up and after shutdown.
extern TWindowManager* WindowManager;
// The shown-window stack (bottom first) and the windows waiting for deletion; both own their windows.
extern std::vector<TWindow*> ShownWindows;
extern std::vector<TWindow*> ClosedWindows;
// The last mouse position on the canvas.
extern TPoint MousePos;

// Creates WindowManager.
void CreateWindowManager();
// Deletes every window and the manager and clears WindowManager.
void DestroyWindowManager();
