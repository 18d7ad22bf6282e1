/*
 * Brings up SDL video, a hidden window, a GL context and the global RenderContext in that order,
 * then lets pixel tests draw and read back. A failed step leaves device null, so callers check
 * Ok() before using a frame. Each frame resets shared render state at its start and unwinds
 * leftovers at its end, while the stored mapping turns canvas points into screen pixels.
 */
#include "tests/platform/GLTestContext.h"

#include <cmath>
#include <cstdio>

TGLTestContext::TGLTestContext()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "test: no video: %s\n", SDL_GetError());
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    window = SDL_CreateWindow("test", 0, 0, 1280, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        std::fprintf(stderr, "test: no window: %s\n", SDL_GetError());
        return;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "test: no GL context: %s\n", SDL_GetError());
        return;
    }
    TRender::Create();
    // RenderContext takes ownership on the move; device stays behind as a non-owning pointer for
    // direct calls.
    std::unique_ptr<TGLDevice> d = TGLDevice::Create(window);
    device = d.get();
    RenderContext->CreateDevice(std::move(d));
    if (device)
        FitCanvasInto(kCanvasWidth, kCanvasHeight);
}

TGLTestContext::~TGLTestContext()
{
    // Goes before the GL context and window, since GL objects can only be released while their
    // context exists. The null checks cover a constructor that returned early.
    if (RenderContext)
        TRender::Destroy();
    if (context)
        SDL_GL_DeleteContext(context);
    if (window)
        SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void TGLTestContext::BeginFrame()
{
    RenderContext->SetTransforms(TMatrix4(), RenderContext->GetCanvasProjection(), TMatrix4());
    RenderContext->SetClip(TClipQuad(0.01f, 0.01f, 1280, 768));
    RenderContext->SetBlendMode(0);
    RenderContext->SetFilter(0);
    device->SetTexture(0);
    RenderContext->ForgetDeviceStates();
    RenderContext->ClearFrame();
}

void TGLTestContext::EndFrame()
{
    RenderContext->captureActive = false;
    RenderContext->state.capturing = false;
    while (!RenderContext->renderTargets.empty())
        RenderContext->PopRenderTarget();
    while (RenderContext->PopState()) {
    }
    device->SetTexture(0);
    RenderContext->ForgetDeviceStates();
    // A test that changed the fit gets it undone here; the refit also runs BeginFrame, so the
    // frame is cleared again.
    if (!(mapping == TCanvasMapping()))
        FitCanvasInto(kCanvasWidth, kCanvasHeight);
}

void TGLTestContext::FitCanvasInto(int w, int h)
{
    mapping = ComputeCanvasMapping(EScreenMode::Windowed, static_cast<float>(w), static_cast<float>(h));
    int screenW = 0, screenH = 0;
    device->GetScreenSize(screenW, screenH);
    RenderContext->SetCanvasMapping(mapping.scaleX, mapping.scaleY, mapping.viewport, static_cast<float>(screenW),
                                    static_cast<float>(screenH));
    BeginFrame();
}

int TGLTestContext::ScreenX(float x) const
{
    // Floor rounds down below zero too, where a bare cast would round towards it: left 0, x -1 and
    // scale 0.5 give -1, not 0.
    return static_cast<int>(std::floor(static_cast<float>(mapping.viewport.left) + x * mapping.scaleX));
}

int TGLTestContext::ScreenY(float y) const
{
    return static_cast<int>(std::floor(static_cast<float>(mapping.viewport.top) + y * mapping.scaleY));
}

uint32_t TGLTestContext::Pixel(int x, int y)
{
    uint8_t p[4] = {};
    device->ReadPixels(x, y, 1, 1, p);
    // Bytes 1, 2, 3, 4 become 0x04030201. The casts come first because shifting a promoted int by
    // 24 could reach its sign bit.
    return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[1]) << 8 | p[0];
}

void DrawSolidQuad(float x0, float y0, float x1, float y1, uint32_t argb)
{
    SVertex v[4];
    // Strip order: the triangles v0 v1 v2 and v1 v2 v3 share the diagonal v1 v2 and fill the
    // rectangle.
    v[0].x = x0, v[0].y = y1;
    v[1].x = x0, v[1].y = y0;
    v[2].x = x1, v[2].y = y1;
    v[3].x = x1, v[3].y = y0;
    for (SVertex& q : v)
        q.color = argb;
    RenderContext->DrawVertices(v, 4, kTriangleStrip);
}

// Mesa and SDL keep allocations until exit; leak reports there are not ours.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
