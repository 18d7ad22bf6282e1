#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/TRender.h"
#include "engine/window/TCanvasMapping.h"
#include "platform/gl/TGLDevice.h"

// A hidden 1280 × 768 window with an OpenGL 3.3 core context and a render
// context on the GL device, for tests that read drawn pixels back.
class TGLTestContext {
public:
    TGLTestContext();
    ~TGLTestContext();
    bool Ok() const { return device != nullptr; }

    // The canvas state the frame starts with: canvas projection, identity
    // world and view, the whole canvas as clip, cleared to opaque black.
    void BeginFrame();
    // Takes back what a test left open (a capture, pushed targets or states),
    // so that an assertion failing inside one does not spoil the next test.
    void EndFrame();
    // Pixel (x, y) of the current target as 0xAARRGGBB.
    uint32_t Pixel(int x, int y);
    // Starts the frame again with the canvas fitted into a window of w × h as
    // the main window fits it: the screen keeps its size, the canvas's pixels
    // are those of such a window. EndFrame fits it 1:1 again.
    void FitCanvasInto(int w, int h);
    // The screen pixel showing canvas point (x, y).
    int ScreenX(float x) const;
    int ScreenY(float y) const;

    TGLDevice* device = nullptr;

private:
    TCanvasMapping mapping;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// A solid quad from (x0, y0) to (x1, y1) in the current world units.
void DrawSolidQuad(float x0, float y0, float x1, float y1, uint32_t argb);

// A test suite drawing on one GL context, made once for the suite (making it
// is the slow part); each test starts on a cleared canvas in the default
// states, whatever the test before it left.
class TGLPixelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gl = new TGLTestContext(); }
    static void TearDownTestSuite()
    {
        delete gl;
        gl = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(gl->Ok());
        gl->BeginFrame();
    }
    void TearDown() override
    {
        if (gl->Ok())
            gl->EndFrame();
    }
    static inline TGLTestContext* gl = nullptr;
};
