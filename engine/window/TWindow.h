#pragma once
#include <memory>
#include <string>
#include <vector>

#include "animation/CAnimator.h"
#include "engine/util/TClassId.h"
#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"

struct TInputEvent;
struct TRestWake;
class TLayeredImage;

// A node of the on-screen tree: every screen, dialog, panel, view and the game
// scene is one. It has a rectangle relative to its parent, owns its children,
// is updated and drawn with them, and takes input routed from the topmost child
// down. Without a camera its view space is its own window space.
class TWindow {
    QM_ROOT_CLASS(TWindow)
public:
    TWindow();
    // Deletes every child; does not detach the window from its parent.
    virtual ~TWindow();
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    virtual void Draw();
    virtual void DrawOverlay();
    virtual void Update(float dt);
    // Takes ownership of w and makes it the topmost child (taking it from its
    // previous parent). Adding a child twice does nothing.
    virtual void AddChild(TWindow* w);
    // Hands w back to the caller (not deleted); recomputes its rectangles.
    virtual void RemoveChild(TWindow* w);
    // Mouse handlers get the point in view coordinates; true consumes the event.
    virtual bool OnRightMouseDown(int x, int y);
    virtual bool OnMouseDown(int x, int y);
    virtual bool OnMouseUp(int x, int y);
    virtual bool OnMouseMove(int x, int y);
    // Pre-handlers see a mouse event before the children do.
    virtual bool OnPreMouseDown(int x, int y);
    virtual bool OnPreMouseUp(int x, int y);
    virtual bool OnPreMouseMove(int x, int y);
    // Sees a key press before the children do.
    virtual bool OnPreKey(int key);
    virtual bool OnKey(int key);
    virtual bool OnChar(int key);
    // Canvas point inside absRect (right and bottom excluded).
    virtual bool HitTest(int x, int y);

    std::string GetName() const { return name; }
    void SetName(const std::string& n) { name = n; }
    TWindow* GetParent() const { return parent; }
    bool HasChildren() const { return !children.empty(); }
    const std::vector<TWindow*>& GetChildren() const { return children; }
    // The first direct child of that name; grandchildren are not searched.
    TWindow* FindChild(const std::string& childName) const;

    void BringToFront();
    void PlaceAfter(TWindow* other);
    void MoveTo(int x, int y);
    void SetSize(int w, int h);
    void SetRect(const TRect& r);
    const TRect& GetRect() const { return rect; }
    const TRect& GetAbsRect() const { return absRect; }
    void UpdateRects();

    void MarkChildrenChanged() { childrenChanged |= 1; }
    void ClearChildrenChanged() { childrenChanged &= ~1; }
    bool ChildrenChanged() const { return (childrenChanged & 1) != 0; }
    // The child at the iteration cursor, advancing it; null at the end.
    TWindow* NextChild();

    void SetCapture(bool on) { capture = on; }
    bool HasCapture() const { return capture; }

    // Traversals: this window then its children (bottom first) for update and
    // drawing; the topmost child first for input. A top-level tree (one
    // without a parent, or a child of the window manager) that rests is not
    // updated and is drawn again from its last frame (see IsAtRest).
    void UpdateTree(float dt);
    void RenderTree();
    // True when an Update now would change nothing and Draw and DrawOverlay
    // would draw what they drew last, whatever the time, until something
    // outside the window changes (see ScreenChanges) or the clock reaches
    // what the window put in wake. Each class answers for its own Update and
    // Draw only: a class derived from one that answers true, and not
    // answering itself, is never at rest. The window alone, not its children.
    virtual bool IsAtRest(TRestWake& wake) const;
    // IsAtRest of the window and of every window below it.
    bool TreeAtRest(TRestWake& wake) const;
    // This frame's drawing of the tree came from its resting frame (tests, tools).
    bool WasReplayed() const;
    bool Dispatch(const TInputEvent& event);

    // Content is drawn this far up and left of its window coordinates, so that
    // texels meet pixels; clip rectangles move with it. A clip on the window's
    // own edges would cut this much off its pictures' top and left, and on a
    // scaled canvas a pixel centre falling there would show neither them nor
    // the frame drawn around the window.
    static constexpr float kPixelAlign = 0.5f;
    // Per-window drawing setup: transforms and clip through the window renderer.
    void ApplyCamera();
    void ApplyClip();
    // Camera mappings between window space (relative to absRect's top-left) and
    // view space; the identity without a camera.
    TMatrix4 GetViewMatrix() const;
    // A zoom or a turn (a pan alone does not count). Inline: the texture
    // binding asks it for every picture drawn.
    bool HasCameraTransform() const
    {
        return (cameraScale && cameraScale->Get() != 1.0f) || (cameraAngle && cameraAngle->Get() != 0.0f);
    }
    void ScreenToView(TPoint& p) const;
    void ScreenToViewF(TVec2& p) const;
    // ScreenToViewF of four points at once (a clip quad's corners).
    void ScreenToViewCorners(TVec2 corners[4]) const;
    void ViewToScreen(TPoint& p) const;
    void ViewToCanvas(TPoint& p) const;
    void CanvasToView(TPoint& p) const;
    void ViewToParent(TPoint& p) const;
    void ParentToView(TPoint& p) const;

    TSafePointerInterface<TWindow*>& GetSafeRegistry() { return safeRegistry; }

    // Replaces the content with an animator file (layers may be null) and binds
    // the camera of its "camera" model, if any.
    void LoadAnimator(const std::string& fileName, TLayeredImage* layers);
    // Points the camera at the animator's "camera.pos", "camera.scale" and
    // "camera.angle" (each null when absent). Call it again after changing the
    // animator's models by other means: the pointers are not watched.
    void BindCamera();

    // The window's content, drawn and advanced by the default Draw and Update.
    CAnimator animator;
    CVectorHandle* cameraPos = nullptr;
    CFloatHandle* cameraScale = nullptr;
    CFloatHandle* cameraAngle = nullptr;

protected:
    // The window's own handler for a mouse event type; false for types without one.
    bool CallMouseHandler(int type, int x, int y);

    TRect rect{0, 0, 1280, 768};
    TRect absRect{0, 0, 1280, 768};
    TWindow* parent = nullptr;  // not owned
    size_t childCursor = 0;
    int childrenChanged = 0;
    // Owned, bottom first. Raw because the window manager's list mirrors windows
    // that the shown-window stack owns.
    std::vector<TWindow*> children;
    std::string name;
    bool capture = false;

private:
    // The inputs of what ApplyCamera handed over last: the same inputs give
    // the same matrices and clip, and while the renderer's setup count is also
    // unchanged nothing needs setting again (a window sets itself up again
    // after its children, which mostly leave the setup alone).
    struct SCameraInputs {
        bool valid = false;
        bool toTexture = false;
        // The renderer (a new render context counts on from the last one's).
        const void* renderer = nullptr;
        TRect rect;
        const void* handles[3] = {};
        // Camera pos x, y, scale and angle as read (0 for missing handles).
        float values[4] = {};
    };
    bool CameraInputsHold(bool toTexture) const;
    // Records the inputs and makes the matrices and clip from them.
    void TakeCameraInputs(bool toTexture);
    // The clip quad of ApplyClip: absRect moved by kPixelAlign (clamped to the
    // canvas unless drawing into a texture) in view coordinates. Needs WindowRenderer.
    void ClipCorners(TVec2 corners[4]) const;

    bool DispatchKey(const TInputEvent& event);
    bool DispatchMouse(const TInputEvent& event);
    bool IsChild(const TWindow* w) const;

    SCameraInputs appliedInputs;
    unsigned appliedSetupCount = 0;
    // What ApplyCamera handed over last, made from appliedInputs.
    TMatrix4 appliedWorld;
    TMatrix4 appliedView;
    TVec2 appliedClip[4];

    TSafePointerInterface<TWindow*> safeRegistry;

    // A top-level tree's rest: made at its first frame.
    struct SRest;
    std::unique_ptr<SRest> rest;
    bool IsRestRoot() const;
};

// A clipping frame inside other objects: presses, releases and moves over it go
// on to its parent; right-button presses are still consumed.
class TClipper : public TWindow {
    QM_CLASS(TClipper, TWindow)
public:
    bool OnMouseDown(int x, int y) override;
    bool OnMouseUp(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
};

// The window whose content is being drawn, or null; cleared when it dies.
extern TWindow* CurrentRenderWindow;
