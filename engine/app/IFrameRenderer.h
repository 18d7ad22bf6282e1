#pragma once

// The drawing half of a frame tick, provided by the render context (or, until
// one is installed, by the machine layer's bare context). A tick presents the
// frame drawn by the previous tick first, so that the next frame's updates
// overlap the GPU's work; then it clears and draws the window tree.
class IFrameRenderer {
public:
    virtual ~IFrameRenderer() = default;
    // Shows the previous frame. False: the device is lost and nothing is drawn this tick.
    virtual bool Present() = 0;
    // After a failed Present: restores the device when it can be restored.
    virtual void RecoverDevice() = 0;
    // Clears the back buffer to opaque black before the window tree is drawn.
    virtual void ClearFrame() = 0;
    // The display mode changed (full-screen switch): the back buffer size and
    // the canvas mapping are new.
    virtual void OnDisplayChanged() = 0;
    // The window lost its picture (it was uncovered): the next frame is shown
    // even where it draws what the last shown frame drew.
    virtual void OnScreenLost() = 0;
};

// The frame renderer, installed by the program before start-up; not owned.
extern IFrameRenderer* FrameRenderer;
