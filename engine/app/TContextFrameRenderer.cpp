#include "engine/app/TContextFrameRenderer.h"

#include "engine/app/TDisplay.h"
#include "engine/render/TRender.h"

bool TContextFrameRenderer::Present() { return RenderContext && RenderContext->Present(); }

void TContextFrameRenderer::RecoverDevice()
{
    if (RenderContext)
        RenderContext->Reset(false);
}

void TContextFrameRenderer::ClearFrame()
{
    if (RenderContext)
        RenderContext->ClearFrame();
}

void TContextFrameRenderer::OnDisplayChanged()
{
    if (!RenderContext)
        return;
    const TCanvasMapping& m = Display.GetMapping();
    const TVec2 size = Display.GetDisplaySize();
    RenderContext->SetCanvasMapping(m.scaleX, m.scaleY, m.viewport, size.x, size.y);
    RenderContext->fullscreen = Display.fullscreen;
    RenderContext->Reset(false);
}

void TContextFrameRenderer::OnScreenLost()
{
    // The screen set up again in the same mode: a device that leaves out
    // unchanged frames shows the next one whole.
    if (RenderContext)
        RenderContext->Reset(false);
}
