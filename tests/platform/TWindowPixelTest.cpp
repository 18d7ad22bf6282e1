#include <gtest/gtest.h>

#include <vector>

#include "engine/window/TWindow.h"
#include "tests/platform/GLTestContext.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;

class TWindowPixelTest : public TGLPixelTest {};

}  // namespace

// A close-up: a child window whose picture fills it, framed by its parent's
// picture drawn all round it. At any scale of the canvas every pixel on and
// around the child's edges shows the frame or the picture, never what lies
// beneath; at the canvas's own size the picture keeps its exact pixels.
TEST_F(TWindowPixelTest, ChildPictureMeetsTheFrameAroundItAtEveryCanvasScale)
{
    const TRect hole(240, 21, 1040, 621);
    struct SCase {
        int width, height;
        bool noCamera;  // the child's picture drawn as an overlay ignoring its camera
    };
    for (const SCase c : {SCase{1280, 768, false}, SCase{1200, 700, false}, SCase{1200, 700, true},
                          SCase{960, 600, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.noCamera ? ", no camera" : ""));
        gl->FitCanvasInto(c.width, c.height);
        TWindow frame, child;
        frame.SetRect(TRect(0, 0, kCanvasWidth, kCanvasHeight));
        child.SetRect(hole);
        frame.ApplyCamera();
        const float l = static_cast<float>(hole.left), t = static_cast<float>(hole.top);
        const float r = static_cast<float>(hole.right), b = static_cast<float>(hole.bottom);
        DrawSolidQuad(0, 0, kCanvasWidth, t, kRed);
        DrawSolidQuad(0, b, kCanvasWidth, kCanvasHeight, kRed);
        DrawSolidQuad(0, t, l, b, kRed);
        DrawSolidQuad(r, t, kCanvasWidth, b, kRed);
        child.ApplyCamera();
        CurrentRenderWindow = &child;
        if (c.noCamera)
            RenderContext->PushNoCameraState();
        DrawSolidQuad(0, 0, r - l, b - t, kGreen);
        if (c.noCamera)
            RenderContext->PopState();
        CurrentRenderWindow = nullptr;

        const int x0 = gl->ScreenX(l - 10), x1 = gl->ScreenX(r + 10);
        const int y0 = gl->ScreenY(t - 10), y1 = gl->ScreenY(b + 10);
        std::vector<uint8_t> bgra(static_cast<size_t>(x1 - x0) * (y1 - y0) * 4);
        ASSERT_TRUE(gl->device->ReadPixels(x0, y0, x1 - x0, y1 - y0, bgra.data()));
        int gaps = 0;
        for (size_t i = 0; i < bgra.size(); i += 4)
            gaps += bgra[i] == 0 && bgra[i + 1] == 0 && bgra[i + 2] == 0;
        EXPECT_EQ(gaps, 0) << "pixels showing neither the frame nor the picture";
        if (c.width == kCanvasWidth) {
            EXPECT_EQ(gl->Pixel(hole.left, hole.top), kGreen);
            EXPECT_EQ(gl->Pixel(hole.right - 1, hole.bottom - 1), kGreen);
            EXPECT_EQ(gl->Pixel(hole.left - 1, hole.top), kRed);
            EXPECT_EQ(gl->Pixel(hole.left, hole.top - 1), kRed);
            EXPECT_EQ(gl->Pixel(hole.right, hole.bottom - 1), kRed);
            EXPECT_EQ(gl->Pixel(hole.right - 1, hole.bottom), kRed);
        }
    }
}
