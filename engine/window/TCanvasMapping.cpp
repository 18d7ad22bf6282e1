/*
 * Works out where the virtual canvas lies on a screen, then converts points both ways and builds
 * the projection from that one mapping. Drawing and input agree as long as they are given the same
 * mapping.
 */
#include "engine/window/TCanvasMapping.h"

#include <algorithm>

namespace {
int Trunc(float v) { return TruncToInt(v); }

// The whole canvas as large as the screen holds it, centred.
TCanvasMapping FitCanvas(float w, float h)
{
    TCanvasMapping m;
    // The smaller ratio wins. On 1920 × 1080 the ratios are 1.5 and 1.40625, so the canvas becomes
    // 1800 wide and the viewport is (60, 0, 1860, 1080).
    const float s = std::min(w / kCanvasWidth, h / kCanvasHeight);
    m.scaleX = m.scaleY = s;
    const int left = Trunc((w - kCanvasWidth * s) / 2), top = Trunc((h - kCanvasHeight * s) / 2);
    m.viewport = TRect(left, top, left + Trunc(kCanvasWidth * s), top + Trunc(kCanvasHeight * s));
    return m;
}
} // namespace

TCanvasMapping ComputeCanvasMapping(EScreenMode mode, float screenWidth, float screenHeight)
{
    TCanvasMapping m;
    const float w = screenWidth, h = screenHeight;
    // An empty screen keeps the default mapping, so the scales never become 0 and ScreenToCanvas
    // can divide by them.
    if (w <= 0 || h <= 0)
        return m;
    const bool holdsCanvas = w >= kCanvasWidth && h >= kCanvasHeight;
    // A window resized from outside, or a full screen smaller than the
    // desktop's mode (a window manager's panels): the canvas fits in.
    if (mode == EScreenMode::Windowed && (w != kCanvasWidth || h != kCanvasHeight))
        return FitCanvas(w, h);
    if (mode == EScreenMode::BlackBars && !holdsCanvas)
        return FitCanvas(w, h);
    if (mode == EScreenMode::Cropped) {
        // Fit the height; a positive d is the canvas width that does not fit.
        const float s = h / kCanvasHeight;
        m.scaleX = m.scaleY = s;
        // On 1024 × 768, d is 256 and the viewport runs from -128 to 1152; on a wider screen d is
        // negative and bars appear at the sides.
        const float d = static_cast<float>(Trunc(kCanvasWidth * s - w));
        m.viewport = TRect(Trunc(-d / 2), 0, Trunc(d / 2 + w), Trunc(h));
    } else if (mode == EScreenMode::BlackBars) {
        // Both differences are zero or negative here, as smaller screens have already returned:
        // 1920 × 1080 gives (320, 156, 1600, 924).
        const float dx = static_cast<float>(Trunc(kCanvasWidth - w));
        const float dy = static_cast<float>(Trunc(kCanvasHeight - h));
        m.viewport = TRect(Trunc(-dx / 2), Trunc(-dy / 2), Trunc(dx / 2 + w), Trunc(dy / 2 + h));
    }
    // A window of exactly the canvas size reaches this with the default one-to-one mapping.
    return m;
}

TPoint ScreenToCanvas(const TCanvasMapping& mapping, int x, int y)
{
    const float cx = static_cast<float>(x - mapping.viewport.left) / mapping.scaleX;
    const float cy = static_cast<float>(y - mapping.viewport.top) / mapping.scaleY;
    return TPoint(Trunc(cx), Trunc(cy));
}

TPoint CanvasToScreen(const TCanvasMapping& mapping, int x, int y)
{
    return TPoint(mapping.viewport.left + Trunc(static_cast<float>(x) * mapping.scaleX),
                  mapping.viewport.top + Trunc(static_cast<float>(y) * mapping.scaleY));
}

TMatrix4 CanvasProjection(const TCanvasMapping& mapping, float displayWidth, float displayHeight)
{
    TMatrix4 p;
    p(0, 0) = mapping.scaleX * 2 / displayWidth;
    // Negative because clip space points up: with the default mapping on 1280 × 768, canvas (0, 0)
    // goes to (-1, 1) and (1280, 768) to (1, -1).
    p(1, 1) = -mapping.scaleY * 2 / displayHeight;
    p(2, 2) = -1;
    p(3, 0) = mapping.viewport.left * 2 / displayWidth - 1;
    p(3, 1) = 1 - mapping.viewport.top * 2 / displayHeight;
    return p;
}
