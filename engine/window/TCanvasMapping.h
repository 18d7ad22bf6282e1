#pragma once
#include "engine/util/TMath.h"

// The virtual canvas every window, sprite and input point is laid out on.
inline constexpr int kCanvasWidth = 1280;
inline constexpr int kCanvasHeight = 768;

// Where the canvas lies on the screen: canvas point (x, y) is drawn at screen
// pixel (viewport.left + x·scaleX, viewport.top + y·scaleY). The viewport may
// reach beyond the screen (a cropped canvas) or stop short of it (black bars).
struct TCanvasMapping {
    float scaleX = 1, scaleY = 1;
    TRect viewport{0, 0, kCanvasWidth, kCanvasHeight};

    bool operator==(const TCanvasMapping& o) const
    {
        return scaleX == o.scaleX && scaleY == o.scaleY && viewport == o.viewport;
    }
};

// How the canvas is put on the screen.
enum class EScreenMode {
    Windowed,   // the client area is the canvas, pixel for pixel (scaled to fit a resized window)
    Cropped,    // full screen, scaled to the screen's height; the sides are cut or left black
    BlackBars,  // full screen at the desktop size, canvas unscaled and centred (scaled down to fit a smaller screen)
};

// The mapping for a screen of that size in pixels (the drawing surface as it is).
TCanvasMapping ComputeCanvasMapping(EScreenMode mode, float screenWidth, float screenHeight);

// A screen pixel as a canvas point, each coordinate truncated toward zero. Points
// in a black border fall outside the canvas and are kept as they are.
TPoint ScreenToCanvas(const TCanvasMapping& mapping, int x, int y);
// The screen pixel a canvas point is drawn at, each scaled coordinate truncated
// toward zero.
TPoint CanvasToScreen(const TCanvasMapping& mapping, int x, int y);

// The projection (row vectors, p × M) that takes canvas units to clip space on a
// back buffer of displayWidth × displayHeight pixels, y pointing down.
TMatrix4 CanvasProjection(const TCanvasMapping& mapping, float displayWidth, float displayHeight);
