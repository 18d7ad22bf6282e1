#pragma once
#include <vector>

#include "engine/app/TDisplayModes.h"
#include "engine/util/TMath.h"
#include "engine/window/TCanvasMapping.h"

// The screen as the game uses it: the desktop mode, the full-screen mode chosen
// for it, whether the game runs full screen and with black bars, and where the
// canvas lands. One instance, the global Display.
class TDisplay {
public:
    // Takes the desktop mode and the machine's mode list, chooses the
    // full-screen mode and updates the viewport.
    void ChooseDisplayMode(const SDisplayMode& desktop, const std::vector<SDisplayMode>& modes);
    // Recomputes the canvas mapping for the current mode and hands it to the
    // window manager, which recomputes every window's rectangle.
    void UpdateViewport();
    // The drawing surface's size as measured (pixels): it becomes the size of
    // the current mode (full screen or windowed) and the viewport follows.
    // A size of 0 (nothing measured) keeps the size the mode had.
    void SetScreenSize(int width, int height);

    // The screen the game draws on: the full-screen size when full screen,
    // else the window's (1280 × 768 unless the window was resized).
    TVec2 GetDisplaySize() const;
    TVec2 GetDesktopSize() const;
    bool DesktopFitsCanvas() const { return ::DesktopFitsCanvas(desktopMode); }
    // Black bars count only on a desktop that holds the whole canvas.
    bool UsesBlackBars() const { return blackBars && DesktopFitsCanvas(); }
    EScreenMode GetScreenMode() const;
    const TCanvasMapping& GetMapping() const { return mapping; }

    // The settings "fullscreen" and "blackbars" (both on at the first start).
    bool fullscreen = true;
    bool blackBars = true;

    SDisplayMode desktopMode{kCanvasWidth, kCanvasHeight, 32};
    SDisplayMode fullscreenMode{kCanvasWidth, kCanvasHeight, 32};
    // The chosen mode's size until the drawing surface is measured in full screen.
    TVec2 fullscreenSize{kCanvasWidth, kCanvasHeight};
    // The window's client size: the canvas's own unless resized from outside.
    TVec2 windowedSize{kCanvasWidth, kCanvasHeight};

private:
    TCanvasMapping mapping;
};

extern TDisplay Display;
