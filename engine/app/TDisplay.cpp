/*
 * Turns the display mode and surface sizes into one canvas mapping, kept here and passed to the
 * window manager. Choosing a mode and measuring a size both end in UpdateViewport; after a direct
 * change to a public field the mapping stays stale until one of these runs.
 */
#include "engine/app/TDisplay.h"

#include "engine/window/TWindowManager.h"

TDisplay Display;

void TDisplay::ChooseDisplayMode(const SDisplayMode& desktop, const std::vector<SDisplayMode>& modes)
{
    // Stored first because UsesBlackBars, called next, tests desktopMode.
    desktopMode = desktop;
    fullscreenMode = ChooseFullscreenMode(desktop, modes, UsesBlackBars());
    // No usable mode in the list: the desktop mode, scaled to its height, still shows the canvas.
    if (fullscreenMode.height <= 1)
        fullscreenMode = desktop;
    fullscreenSize = TVec2(static_cast<float>(fullscreenMode.width), static_cast<float>(fullscreenMode.height));
    UpdateViewport();
}

EScreenMode TDisplay::GetScreenMode() const
{
    if (!fullscreen)
        return EScreenMode::Windowed;
    return UsesBlackBars() ? EScreenMode::BlackBars : EScreenMode::Cropped;
}

void TDisplay::UpdateViewport()
{
    const TVec2 screen = GetDisplaySize();
    mapping = ComputeCanvasMapping(GetScreenMode(), screen.x, screen.y);
    // Mapping goes in before UpdateRects, which recomputes the rectangles from it.
    if (WindowManager) {
        WindowManager->SetCanvasMapping(mapping);
        WindowManager->UpdateRects();
    }
}

void TDisplay::SetScreenSize(int width, int height)
{
    // Set fullscreen beforehand: measuring 1600 × 900 while it is false changes windowedSize only.
    if (width > 0 && height > 0)
        (fullscreen ? fullscreenSize : windowedSize) = TVec2(static_cast<float>(width), static_cast<float>(height));
    UpdateViewport();
}

TVec2 TDisplay::GetDisplaySize() const { return fullscreen ? fullscreenSize : windowedSize; }

TVec2 TDisplay::GetDesktopSize() const
{
    return TVec2(static_cast<float>(desktopMode.width), static_cast<float>(desktopMode.height));
}
