#pragma once
#include <string>
#include <vector>

#include "engine/app/TDisplayModes.h"

// The program's one top-level window and its drawing context, as the machine
// layer provides them. The application shell creates, switches and ends it.
class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    virtual SDisplayMode GetDesktopMode() = 0;
    virtual std::vector<SDisplayMode> GetDisplayModes() = 0;
    // Creates the window (hidden) and its drawing context: windowed at 1280 ×
    // 768, or full screen in the given mode (the desktop itself when
    // desktopMode is set). False, with a message on standard error, on failure.
    virtual bool Create(const std::string& title, bool fullscreen, const SDisplayMode& mode, bool desktopMode) = 0;
    virtual void Show() = 0;
    // Switches between windowed and full screen; false when the machine refused.
    virtual bool SetFullscreen(bool fullscreen, const SDisplayMode& mode, bool desktopMode) = 0;
    // The size in pixels of the window's drawing surface as it stands now. A
    // window manager may apply a size or a switch some time after it was
    // asked for: the machine layer reports every later change of this size
    // (OnScreenResized).
    virtual void GetDrawableSize(int& width, int& height) = 0;
    // Puts the mouse pointer at that pixel of the drawing surface when it is
    // over the window and free; a pointer elsewhere stays. A pointer held by
    // the game stays held, and its release puts it back at that pixel.
    virtual void PlacePointer(int x, int y) = 0;
    // Looks at the machine's queue without taking anything from it: true when
    // a close request (the close button, a termination signal) waits.
    virtual bool CloseRequested() = 0;
    // Queues the quit message that ends the message loop.
    virtual void PostQuit() = 0;
    // Queues a close request, as the window's close button does.
    virtual void PostClose() = 0;
};

// The machine window, installed by the program before start-up; not owned.
extern IMainWindow* MainWindow;
