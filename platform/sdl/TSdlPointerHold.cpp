#include "platform/sdl/TSdlPointerHold.h"

#include "engine/util/Log.h"
#include "engine/window/TInputEvent.h"

namespace {
const char* const kWindowDataKey = "qm_pointer_hold";
}

TSdlPointerHold::~TSdlPointerHold()
{
    HoldPointer(false);
    Attach(nullptr);
}

void TSdlPointerHold::Attach(SDL_Window* to)
{
    if (window)
        SDL_SetWindowData(window, kWindowDataKey, nullptr);
    window = to;
    if (window)
        SDL_SetWindowData(window, kWindowDataKey, this);
}

TSdlPointerHold* TSdlPointerHold::OfWindow(Uint32 windowId)
{
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    return w ? static_cast<TSdlPointerHold*>(SDL_GetWindowData(w, kWindowDataKey)) : nullptr;
}

void TSdlPointerHold::HoldPointer(bool hold)
{
    if (hold == held)
        return;
    held = hold;
    if (hold) {
        anchorX = lastX;
        anchorY = lastY;
        relative = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
        if (!relative)
            LogErrorOnce("sdl: no relative mouse mode (%s): the held pointer is put back by hand", SDL_GetError());
        return;
    }
    if (relative)
        SDL_SetRelativeMouseMode(SDL_FALSE);
    relative = false;
    // Where the hold began, as the player last saw it (nothing happens where
    // the system does not let a program move the pointer).
    if (window)
        SDL_WarpMouseInWindow(window, anchorX, anchorY);
    lastX = anchorX;
    lastY = anchorY;
}

bool TSdlPointerHold::TranslateMotion(const SDL_MouseMotionEvent& motion, int buttonFlags, TInputEvent& out)
{
    if (!held) {
        lastX = motion.x;
        lastY = motion.y;
        return false;
    }
    int dx = motion.xrel, dy = motion.yrel;
    if (!relative) {
        // Measured from the held place; the pointer's return there is a motion of nothing.
        dx = motion.x - anchorX;
        dy = motion.y - anchorY;
        if ((dx != 0 || dy != 0) && window)
            SDL_WarpMouseInWindow(window, anchorX, anchorY);
    }
    if (dx == 0 && dy == 0)
        return false;
    out = TInputEvent();
    out.type = kInputMouseHeld;
    out.x = dx;
    out.y = dy;
    out.flags = buttonFlags;
    return true;
}

void TSdlPointerHold::PlaceButton(int& x, int& y)
{
    if (held) {
        x = anchorX;
        y = anchorY;
    } else {
        lastX = x;
        lastY = y;
    }
}

void TSdlPointerHold::MoveHeldPlace(int x, int y)
{
    if (!held)
        return;
    anchorX = x;
    anchorY = y;
}
