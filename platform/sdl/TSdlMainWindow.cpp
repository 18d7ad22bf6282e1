/*
 * Owns SDL's video, one window and its OpenGL context, and moves that window between windowed and
 * full-screen placement. Init comes first; Create then makes the hidden window, the context and
 * the render device in that order and places the window, and Show brings it up. PostQuit and
 * PostClose talk to the message loop through SDL's event queue, which CloseRequested inspects
 * without removing anything.
 */
#include "platform/sdl/TSdlMainWindow.h"

#include "engine/render/TRender.h"
#include "engine/render/TRestingDevice.h"
#include "engine/util/Log.h"
#include "engine/util/StartupTimes.h"
#include "engine/window/TCanvasMapping.h"
#include "platform/gl/TGLDevice.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/TSdlPointerHold.h"

namespace {
SDisplayMode FromSdl(const SDL_DisplayMode& m)
{
    // SDL counts only the colour bits of a format with an unused fourth byte, so such a mode says
    // 24 although its pixels take 32. A 1920 x 1080 mode of that kind becomes {1920, 1080, 32}; a
    // 16-bit one stays 16.
    return SDisplayMode{m.w, m.h, static_cast<int>(SDL_BITSPERPIXEL(m.format) == 24 ? 32 : SDL_BITSPERPIXEL(m.format))};
}
} // namespace

TSdlMainWindow::~TSdlMainWindow() { Shutdown(); }

bool TSdlMainWindow::Init()
{
    TStartupScope timed(kStartupWindow);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        LogError("window: SDL could not start: %s", SDL_GetError());
        return false;
    }
    started = true;
    // The quit message has an event type of its own, so the loop can tell it from SDL_QUIT, which
    // only asks for closing. SDL returns all bits set when no type is left, and Init then fails.
    quitEvent = SDL_RegisterEvents(1);
    return quitEvent != static_cast<uint32_t>(-1);
}

void TSdlMainWindow::Shutdown()
{
    // The context goes before the window it was made for, and both before SDL stops. Clearing the
    // pointers and the flag makes a second call harmless, as when the destructor follows an
    // explicit Shutdown.
    if (context)
        SDL_GL_DeleteContext(context);
    if (window)
        SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
    if (started)
        SDL_Quit();
    started = false;
}

SDisplayMode TSdlMainWindow::GetDesktopMode()
{
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) != 0) {
        LogError("window: no desktop mode: %s", SDL_GetError());
        // The canvas size stands in, so PlaceWindowed still has numbers to reckon with.
        return SDisplayMode{kCanvasWidth, kCanvasHeight, 32};
    }
    return FromSdl(m);
}

std::vector<SDisplayMode> TSdlMainWindow::GetDisplayModes()
{
    std::vector<SDisplayMode> modes;
    // On an error the count is negative, the loop does not run and the list stays empty.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) == 0)
            modes.push_back(FromSdl(m));
    }
    return modes;
}

bool TSdlMainWindow::Create(const std::string& title, bool fullscreen, const SDisplayMode& mode, bool desktopMode)
{
    TStartupScope timed(kStartupWindow);
    // SDL reads these attributes while it makes the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Resizable: a window manager may then give the window another size from
    // outside, which the canvas mapping follows (a window that forbids it
    // is held at its size by the window manager). Its maximise button
    // switches to full screen.
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kCanvasWidth,
                              kCanvasHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window) {
        LogError("window: the main window could not be created: %s", SDL_GetError());
        return false;
    }
    context = SDL_GL_CreateContext(window);
    // From here on a failure leaves the window in place; Shutdown destroys it.
    if (!context) {
        LogError("window: no OpenGL 3.3 core context: %s", SDL_GetError());
        return false;
    }
    // Acts on the current context, which SDL_GL_CreateContext has just made this one. If the
    // driver refuses, the message loop's pacer does the waiting.
    SDL_GL_SetSwapInterval(1);
    if (RenderContext) {
        std::unique_ptr<TGLDevice> device = TGLDevice::Create(window);
        if (!device)
            return false;
        if (restingScreen)
            RenderContext->CreateDevice(std::make_unique<TRestingDevice>(std::move(device)));
        else
            RenderContext->CreateDevice(std::move(device));
    }
    if (fullscreen)
        EnterFullscreen(mode, desktopMode);
    else
        PlaceWindowed();
    return true;
}

void TSdlMainWindow::Show()
{
    TStartupScope timed(kStartupWindow);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
}

void TSdlMainWindow::PlaceWindowed()
{
    SDL_SetWindowSize(window, kCanvasWidth, kCanvasHeight);
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
    const SDisplayMode desktop = GetDesktopMode();
    const int frameWidth = kCanvasWidth + left + right, frameHeight = kCanvasHeight + top + bottom;
    // SDL places the drawing area, not the frame, so the left and top borders are added back. On a
    // 1920 x 1080 desktop with borders of 1 at the sides and bottom and 30 on top, the frame is
    // 1282 x 799 and the drawing area lands at 320, 100.
    SDL_SetWindowPosition(window, (desktop.width - frameWidth) / 2 + left, (desktop.height - frameHeight) / 4 + top);
}

bool TSdlMainWindow::EnterFullscreen(const SDisplayMode& mode, bool desktopMode)
{
    if (desktopMode)
        return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    // Format and refresh rate stay zero, which leaves them to SDL. When no mode is large enough,
    // or the window does not accept it, the desktop's own mode is used instead.
    SDL_DisplayMode wanted{};
    wanted.w = mode.width;
    wanted.h = mode.height;
    SDL_DisplayMode closest;
    if (!SDL_GetClosestDisplayMode(0, &wanted, &closest) || SDL_SetWindowDisplayMode(window, &closest) != 0)
        return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
}

bool TSdlMainWindow::SetFullscreen(bool fullscreen, const SDisplayMode& mode, bool desktopMode)
{
    if (!window)
        return false;
    if (fullscreen)
        return EnterFullscreen(mode, desktopMode);
    if (SDL_SetWindowFullscreen(window, 0) != 0)
        return false;
    // Only after full screen has been left, since the size and position are meant for the ordinary
    // window.
    PlaceWindowed();
    return true;
}

void TSdlMainWindow::GetDrawableSize(int& width, int& height)
{
    width = height = 0;
    if (window)
        SDL_GL_GetDrawableSize(window, &width, &height);
}

void TSdlMainWindow::PlacePointer(int x, int y)
{
    if (!window)
        return;
    // A pointer held by the game stays held, from now on at this place, and
    // goes back here on its release.
    TSdlPointerHold* hold = TSdlPointerHold::OfWindow(SDL_GetWindowID(window));
    if (hold && hold->IsPointerHeld()) {
        hold->MovePlace(x, y);
        return;
    }
    // A pointer over another window is left alone, and in relative mode there is no visible place
    // to move.
    if (SDL_GetMouseFocus() != window || SDL_GetRelativeMouseMode())
        return;
    // A click made just before the switch may still wait in the queue, with
    // the place it had on the old picture: it happens where the pointer goes.
    PlaceQueuedMouseEvents(SDL_GetWindowID(window), x, y);
    SDL_WarpMouseInWindow(window, x, y);
    // And so does one made before the warp's motion reaches SDL.
    if (hold)
        hold->MovePlace(x, y);
}

int TSdlMainWindow::GetRefreshRate() const
{
    SDL_DisplayMode mode;
    // The window's own mode is asked first; if it names no rate, the current mode of its display
    // decides. Display 0 serves when there is no window or its display is unknown.
    if (window && SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0)
        return mode.refresh_rate;
    return 0;
}

bool TSdlMainWindow::IsFullscreen() const
{
    return window && (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

bool TSdlMainWindow::CloseRequested()
{
    // Pumping turns a caught termination signal into SDL_QUIT; the events stay queued.
    SDL_PumpEvents();
    SDL_Event events[64];
    if (SDL_PeepEvents(events, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0)
        return true;
    const int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; ++i)
        if (events[i].window.event == SDL_WINDOWEVENT_CLOSE)
            return true;
    return false;
}

void TSdlMainWindow::PostQuit()
{
    SDL_Event e{};
    // RunMessageLoop returns as soon as it takes this event, so whatever was queued earlier is
    // still delivered.
    e.type = quitEvent;
    SDL_PushEvent(&e);
}

void TSdlMainWindow::PostClose()
{
    SDL_Event e{};
    // Has the form of the close button's event, so CloseRequested finds it just as it finds a real
    // one.
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = window ? SDL_GetWindowID(window) : 0;
    SDL_PushEvent(&e);
}
