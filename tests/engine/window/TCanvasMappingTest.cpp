/*
 * Checks how the 1280 × 768 canvas is placed on a screen for each mode, and that points convert
 * both ways by the same placement. ComputeCanvasMapping gives a viewport and scale;
 * ScreenToCanvas, CanvasToScreen and CanvasProjection all work from that result, so mouse input
 * and drawing agree.
 */
#include <gtest/gtest.h>

#include "engine/window/TCanvasMapping.h"

TEST(TCanvasMapping, ModesGiveTheirViewportAndScale)
{
    struct Case {
        EScreenMode mode;
        float w, h;
        TRect viewport;
        float scale;
    };
    // Windowed at 1920 × 1080 takes the smaller of 1.5 and 1.40625, so the canvas is 1800 wide
    // with 60 left over on each side. At 1280 × 737 the width 1228.33 and left edge 25.83 lose
    // their fractions. Cropped scales by height: 900 / 768 is 1.171875, giving a width of 1500,
    // while 1024 × 768 keeps scale 1 and loses 128 on each side.
    const Case cases[] = {
        {EScreenMode::Windowed, 1280, 768, TRect(0, 0, 1280, 768), 1},
        // A window resized from outside, and a full screen the window manager
        // kept smaller than the canvas: the whole canvas, scaled to fit, centred.
        {EScreenMode::Windowed, 1920, 1080, TRect(60, 0, 1860, 1080), 1.40625f},
        {EScreenMode::Windowed, 1280, 737, TRect(25, 0, 1253, 737), 0.95963542f},
        {EScreenMode::BlackBars, 1280, 737, TRect(25, 0, 1253, 737), 0.95963542f},
        {EScreenMode::BlackBars, 1280, 800, TRect(0, 16, 1280, 784), 1},
        {EScreenMode::BlackBars, 1920, 1080, TRect(320, 156, 1600, 924), 1},
        {EScreenMode::BlackBars, 1280, 768, TRect(0, 0, 1280, 768), 1},
        {EScreenMode::Cropped, 1024, 768, TRect(-128, 0, 1152, 768), 1},
        {EScreenMode::Cropped, 1600, 900, TRect(50, 0, 1550, 900), 1.171875f},
        {EScreenMode::Cropped, 1280, 768, TRect(0, 0, 1280, 768), 1},
    };
    for (const Case& c : cases) {
        TCanvasMapping m = ComputeCanvasMapping(c.mode, c.w, c.h);
        EXPECT_EQ(m.viewport, c.viewport) << c.w << "x" << c.h << " mode " << static_cast<int>(c.mode);
        EXPECT_FLOAT_EQ(m.scaleX, c.scale);
        EXPECT_FLOAT_EQ(m.scaleY, c.scale);
    }
}

TEST(TCanvasMapping, ScreenPixelsMapBackToCanvasPoints)
{
    TCanvasMapping wide = ComputeCanvasMapping(EScreenMode::Cropped, 1600, 900);
    // Subtracts the viewport corner, then divides by the scale: (800 - 50) / 1.171875 is 640.
    EXPECT_EQ(ScreenToCanvas(wide, 800, 450), TPoint(640, 384));
    TCanvasMapping narrow = ComputeCanvasMapping(EScreenMode::Cropped, 1024, 768);
    EXPECT_EQ(ScreenToCanvas(narrow, 0, 0), TPoint(128, 0));
    // A click in a black border lands outside the canvas and stays there.
    TCanvasMapping bars = ComputeCanvasMapping(EScreenMode::BlackBars, 1920, 1080);
    EXPECT_EQ(ScreenToCanvas(bars, 10, 20), TPoint(-310, -136));
}

TEST(TCanvasMapping, CanvasPointsGoToTheirScreenPixelsAndBack)
{
    struct Case {
        EScreenMode mode;
        float w, h;
        TPoint canvas, screen;
    };
    const Case cases[] = {
        {EScreenMode::Windowed, 1280, 768, TPoint(434, 434), TPoint(434, 434)},
        {EScreenMode::BlackBars, 1920, 1080, TPoint(434, 434), TPoint(754, 590)},
        {EScreenMode::Cropped, 1024, 768, TPoint(128, 0), TPoint(0, 0)},
        {EScreenMode::Cropped, 1600, 900, TPoint(640, 384), TPoint(800, 450)},
    };
    for (const Case& c : cases) {
        const TCanvasMapping m = ComputeCanvasMapping(c.mode, c.w, c.h);
        // For black bars at scale 1 only the corner is added: 434 + 320 is 754 and 434 + 156 is
        // 590.
        EXPECT_EQ(CanvasToScreen(m, c.canvas.x, c.canvas.y), c.screen) << c.w << "x" << c.h;
        EXPECT_EQ(ScreenToCanvas(m, c.screen.x, c.screen.y), c.canvas) << c.w << "x" << c.h;
    }
}

TEST(TCanvasMapping, ProjectionPutsCanvasCornersOnTheViewport)
{
    // Black bars on 1920 × 1080: canvas (0, 0) at pixel (320, 156), (1280, 768) at (1600, 924).
    TCanvasMapping m = ComputeCanvasMapping(EScreenMode::BlackBars, 1920, 1080);
    TMatrix4 p = CanvasProjection(m, 1920, 1080);
    auto toPixel = [&](float x, float y) {
        TVec4 c = p.Transform(TVec4(x, y, 0, 1));
        // Turns clip space, -1 to 1, into pixels; y is flipped because clip space points up and
        // screen rows run down.
        return TVec2((c.x + 1) / 2 * 1920, (1 - c.y) / 2 * 1080);
    };
    TVec2 a = toPixel(0, 0), b = toPixel(1280, 768);
    EXPECT_NEAR(a.x, 320, 1e-3);
    EXPECT_NEAR(a.y, 156, 1e-3);
    EXPECT_NEAR(b.x, 1600, 1e-3);
    EXPECT_NEAR(b.y, 924, 1e-3);
}
