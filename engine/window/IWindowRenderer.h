#pragma once
#include "engine/util/TMath.h"

class TFrameRecording;

// What the window tree needs of the render context to set up a window's drawing.
// The render context installs itself in WindowRenderer; while none is installed
// windows are updated and traversed but set up nothing.
class IWindowRenderer {
public:
    virtual ~IWindowRenderer() = default;
    // True while drawing into a texture: the update traversal then leaves the
    // children-changed flag for the traversal still running outside, and clip
    // rectangles are not clamped to the canvas.
    virtual bool IsRenderingToTexture() const = 0;
    // The projection a window draws with: the canvas projection on the screen
    // (CanvasProjection), or the current target's while drawing into a texture.
    virtual TMatrix4 GetWindowProjection() const = 0;
    virtual void SetTransforms(const TMatrix4& world, const TMatrix4& projection, const TMatrix4& view) = 0;
    // Corners (left, top), (left, bottom), (right, top), (right, bottom) in the
    // view space of the transforms just set.
    virtual void SetClip(const TVec2 corners[4]) = 0;
    // Changes whenever the transforms, the clip or the canvas mapping may have
    // changed: equal answers mean that what was set in between still holds.
    virtual unsigned GetSetupCount() const = 0;

    // A resting tree's frame: what is drawn between BeginRecording and
    // EndRecording is kept in the frame as well (EndRecording: false when it
    // cannot be sent again on its own), and Replay sends it to the device
    // again in place of drawing the tree (false: it could not, draw the tree).
    virtual void BeginRecording(TFrameRecording&) {}
    virtual bool EndRecording() { return false; }
    virtual bool Replay(TFrameRecording&) { return false; }
};

extern IWindowRenderer* WindowRenderer;
