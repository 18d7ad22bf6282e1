/*
 * Picks a full-screen mode with two passes over the mode list that share one running choice. The
 * choice starts as 1 × 1, so its height doubles as the sign that nothing was found yet. The first
 * pass takes modes exactly as tall as the canvas, and the second runs only while the height is
 * still 1.
 */
#include "engine/app/TDisplayModes.h"

#include <cmath>

#include "engine/window/TCanvasMapping.h"

namespace {
// First pass: exactly 768 lines, nearest in aspect to the target.
void ChooseExactHeight(const SDisplayMode& desktop, const std::vector<SDisplayMode>& modes, SDisplayMode& chosen)
{
    const float desktopAspect = static_cast<float>(desktop.width) / static_cast<float>(desktop.height);
    // A 1280 × 1024 desktop (aspect 1.25) aims at 1024 × 768, a 1920 × 1080 one (1.78) at 1280 ×
    // 768.
    const float targetWidth = desktopAspect < 1.5f ? 1024.0f : 1280.0f;
    const float targetAspect = targetWidth / kCanvasHeight;
    for (const SDisplayMode& m : modes) {
        if (m.height != kCanvasHeight || m.bitsPerPixel != 32 || m.width <= kCanvasHeight)
            continue;
        const float mine = std::fabs(static_cast<float>(m.width) / kCanvasHeight - targetAspect);
        const float best = std::fabs(static_cast<float>(chosen.width) / static_cast<float>(chosen.height) - targetAspect);
        if (mine <= best)
            chosen = m;
    }
}

// Second pass: the tallest landscape mode below 768 lines.
void ChooseShorter(const std::vector<SDisplayMode>& modes, SDisplayMode& chosen)
{
    for (const SDisplayMode& m : modes) {
        if (m.bitsPerPixel != 32 || m.width <= m.height || m.height >= kCanvasHeight || m.height < chosen.height)
            continue;
        const float mine = std::fabs(static_cast<float>(kCanvasHeight) / static_cast<float>(m.height) - 1);
        const float best = std::fabs(static_cast<float>(kCanvasHeight) / static_cast<float>(chosen.height) - 1);
        if (mine <= best)
            chosen = m;
    }
}
} // namespace

SDisplayMode ChooseFullscreenMode(const SDisplayMode& desktop, const std::vector<SDisplayMode>& modes, bool blackBars)
{
    if (blackBars)
        return desktop;
    SDisplayMode chosen{1, 1, desktop.bitsPerPixel};
    ChooseExactHeight(desktop, modes, chosen);
    if (chosen.height == 1)
        ChooseShorter(modes, chosen);
    return chosen;
}

bool DesktopFitsCanvas(const SDisplayMode& desktop)
{
    return desktop.width >= kCanvasWidth && desktop.height >= kCanvasHeight;
}
