#pragma once
#include <SDL.h>

#include "engine/window/IPointerHold.h"

struct TInputEvent;

// Held relative motion through SDL: while held, SDL's relative mouse mode
// hides the pointer and reports motion as distances (so a drag goes on past
// the screen's edge under X11 and Wayland alike, scaled or between black
// bars); where SDL has no relative mode the pointer is hidden and put back
// where it was after every motion. On release the pointer is put back where
// the hold began. It also keeps where the free pointer is in the window,
// which SDL may not know: it learns the place only from motions, and X11
// reports none when the window moves or changes its size under a still
// pointer. Attached to the program's window (the window's data names it), so
// that the event translation finds it.
class TSdlPointerHold : public IPointerHold {
public:
    TSdlPointerHold() = default;
    ~TSdlPointerHold() override;
    TSdlPointerHold(const TSdlPointerHold&) = delete;
    TSdlPointerHold& operator=(const TSdlPointerHold&) = delete;

    // The window whose pointer is held; null detaches.
    void Attach(SDL_Window* window);
    void HoldPointer(bool hold) override;
    bool IsPointerHeld() const override { return held; }

    // The hold attached to the window of an event, null when none.
    static TSdlPointerHold* OfWindow(Uint32 windowId);
    // A motion of the mouse: while held, the held-motion event it makes
    // (false: no motion to report); otherwise only remembered as where the
    // pointer is, and false.
    bool TranslateMotion(const SDL_MouseMotionEvent& motion, int buttonFlags, TInputEvent& out);
    // Where a button event happens: while held, where the pointer is held;
    // after MovePlace, there until the pointer moves.
    void PlaceButton(int& x, int& y);
    // The pointer is at this window position now, without a motion (the
    // picture moved under it, as a display switch moves it). While held, it
    // is held here from now on and its release puts it back here. Free, SDL
    // still stamps button events with the last place a motion told it, so
    // they happen here until the pointer moves.
    void MovePlace(int x, int y);
    // The window moved, changed its size or came back into focus: where the
    // pointer is in it as the window system has it now (MovePlace), with the
    // buttons held (SDL's button masks). False when it is held or not over
    // the window.
    bool FollowPointer(int& x, int& y, Uint32& buttons);

private:
    SDL_Window* window = nullptr;
    bool held = false;
    bool relative = false;  // SDL's relative mode is on (else the pointer is put back by hand)
    int lastX = 0, lastY = 0;      // the pointer's last window position
    bool placeMoved = false;       // MovePlace put the free pointer at lastX, lastY, unknown to SDL
    int anchorX = 0, anchorY = 0;  // where it is held
};
