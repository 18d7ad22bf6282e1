#include "platform/sdl/TSdlPointerHold.h"

#include "engine/util/Log.h"
#include "engine/window/TInputEvent.h"

// Last: the X11 headers define macros (None, Status, Bool) that other headers use as names.
#include <SDL_syswm.h>

namespace {
const char* const kWindowDataKey = "qm_pointer_hold";

// Where the pointer is in the window now, with the left and right buttons
// held; false when it is not over the window. The X server is asked;
// elsewhere SDL's last known place is all there is.
bool QueryPointer(SDL_Window* window, int& x, int& y, Uint32& buttons)
{
    if (SDL_GetMouseFocus() != window)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0;
        unsigned mask = 0;
        if (!XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY, &x, &y, &mask))
            return false;
        buttons = ((mask & Button1Mask) ? SDL_BUTTON_LMASK : 0) | ((mask & Button3Mask) ? SDL_BUTTON_RMASK : 0);
    } else {
        buttons = SDL_GetMouseState(&x, &y);
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    return x >= 0 && y >= 0 && x < width && y < height;
}
} // namespace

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
        placeMoved = false;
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
    } else if (placeMoved) {
        x = lastX;
        y = lastY;
    } else {
        lastX = x;
        lastY = y;
    }
}

void TSdlPointerHold::MovePlace(int x, int y)
{
    if (held) {
        anchorX = x;
        anchorY = y;
        return;
    }
    lastX = x;
    lastY = y;
    placeMoved = true;
}

bool TSdlPointerHold::FollowPointer(int& x, int& y, Uint32& buttons)
{
    if (held || !window || !QueryPointer(window, x, y, buttons))
        return false;
    MovePlace(x, y);
    return true;
}
