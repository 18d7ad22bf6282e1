#include "engine/window/TWindow.h"

#include <algorithm>
#include <typeinfo>

#include "engine/render/TFrameRecording.h"
#include "engine/util/Log.h"
#include "engine/util/Time.h"
#include "engine/window/IWindowRenderer.h"
#include "engine/window/TCanvasMapping.h"
#include "engine/window/TInputEvent.h"
#include "engine/window/TRest.h"
#include "engine/window/TWindowManager.h"

TWindow* CurrentRenderWindow = nullptr;
IWindowRenderer* WindowRenderer = nullptr;
unsigned ScreenChanges = 0;
TRestCheck RestCheck;

struct TWindow::SRest {
    // At rest when its last full frame ended.
    bool atRest = false;
    // `frame` holds that frame's drawing, made while ScreenChanges was `drawnAt`.
    bool replayable = false;
    unsigned drawnAt = 0;
    // Nothing changed from outside since the last frame was drawn: at rest
    // then, the tree most likely draws the same now.
    bool quiet = false;
    // This frame's update was left out; this frame was drawn from `frame`.
    bool skipped = false;
    bool replayed = false;
    // RestCheck: this frame would have rested, and its drawing goes into
    // `checked` to be compared with `frame`.
    bool checking = false;
    TRestWake wake;
    TFrameRecording frame, checked;
};

TWindow::TWindow() { UpdateRects(); }

TWindow::~TWindow()
{
    // Children are deleted in list order; each is detached first so that a
    // child's own destructor never reaches back into this half-destroyed list.
    std::vector<TWindow*> owned;
    owned.swap(children);
    for (TWindow* child : owned) {
        child->parent = nullptr;
        delete child;
    }
    if (CurrentRenderWindow == this)
        CurrentRenderWindow = nullptr;
}

void TWindow::DrawOverlay() {}

void TWindow::AddChild(TWindow* w)
{
    if (!w || IsChild(w))
        return;
    NoteScreenChange();
    if (w->parent)
        w->parent->RemoveChild(w);
    children.push_back(w);
    w->parent = this;
    w->UpdateRects();
}

void TWindow::RemoveChild(TWindow* w)
{
    if (!w)
        return;
    auto it = std::find(children.begin(), children.end(), w);
    if (it != children.end()) {
        NoteScreenChange();
        children.erase(it);
        w->parent = nullptr;
        MarkChildrenChanged();
    }
    w->UpdateRects();
}

bool TWindow::OnRightMouseDown(int, int) { return true; }
bool TWindow::OnMouseDown(int, int) { return true; }
bool TWindow::OnMouseUp(int, int) { return true; }
bool TWindow::OnMouseMove(int, int) { return true; }
bool TWindow::OnPreMouseDown(int, int) { return false; }
bool TWindow::OnPreMouseUp(int, int) { return false; }
bool TWindow::OnPreMouseMove(int, int) { return false; }
bool TWindow::OnPreKey(int) { return false; }
bool TWindow::OnKey(int) { return false; }
bool TWindow::OnChar(int) { return false; }

bool TWindow::HitTest(int x, int y)
{
    return x >= absRect.left && x < absRect.right && y >= absRect.top && y < absRect.bottom;
}

TWindow* TWindow::FindChild(const std::string& childName) const
{
    for (TWindow* child : children)
        if (child->name == childName)
            return child;
    return nullptr;
}

void TWindow::BringToFront()
{
    if (!parent || parent->children.back() == this)
        return;
    auto& list = parent->children;
    list.erase(std::find(list.begin(), list.end(), this));
    list.push_back(this);
    parent->MarkChildrenChanged();
    NoteScreenChange();
}

void TWindow::PlaceAfter(TWindow* other)
{
    if (!parent || other == this || !parent->IsChild(other))
        return;
    auto& list = parent->children;
    list.erase(std::find(list.begin(), list.end(), this));
    list.insert(std::find(list.begin(), list.end(), other) + 1, this);
    parent->MarkChildrenChanged();
    NoteScreenChange();
}

void TWindow::MoveTo(int x, int y)
{
    const int w = rect.Width(), h = rect.Height();
    rect = TRect(x, y, x + w, y + h);
    NoteScreenChange();
    UpdateRects();
}

void TWindow::SetSize(int w, int h)
{
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
    NoteScreenChange();
    UpdateRects();
}

void TWindow::SetRect(const TRect& r)
{
    rect = r;
    NoteScreenChange();
    UpdateRects();
}

void TWindow::UpdateRects()
{
    const int originX = parent ? parent->absRect.left : 0;
    const int originY = parent ? parent->absRect.top : 0;
    absRect.left = rect.left + originX;
    absRect.top = rect.top + originY;
    absRect.right = absRect.left + rect.Width();
    absRect.bottom = absRect.top + rect.Height();
    for (TWindow* child : children)
        child->UpdateRects();
}

TWindow* TWindow::NextChild()
{
    if (childCursor >= children.size())
        return nullptr;
    return children[childCursor++];
}

bool TWindow::IsChild(const TWindow* w) const
{
    return std::find(children.begin(), children.end(), w) != children.end();
}

bool TWindow::IsRestRoot() const
{
    return (!parent || parent == WindowManager) && this != WindowManager && WindowRenderer &&
           !WindowRenderer->IsRenderingToTexture();
}

bool TWindow::IsAtRest(TRestWake&) const
{
    // Update and Draw go to the animator alone.
    const std::type_info& type = typeid(*this);
    return (type == typeid(TWindow) || type == typeid(TClipper)) && animator.IsAtRest();
}

bool TWindow::TreeAtRest(TRestWake& wake) const
{
    if (!IsAtRest(wake))
        return false;
    for (const TWindow* child : children)
        if (!child->TreeAtRest(wake))
            return false;
    return true;
}

bool TWindow::WasReplayed() const { return rest && rest->replayed; }

void TWindow::UpdateTree(float dt)
{
    if (IsRestRoot()) {
        const bool rests = rest && rest->replayable && rest->drawnAt == ScreenChanges &&
                           !(rest->wake.timed && rest->wake.Due(GetTimeMs()));
        if (rest) {
            rest->quiet = rest->drawnAt == ScreenChanges;
            rest->skipped = rests && !RestCheck.enabled;
            rest->checking = rests && RestCheck.enabled;
        }
        if (rest && rest->skipped)
            return;
        // What this update changes may be shown by another tree too.
        if (!rests)
            NoteScreenChange();
    }
    Update(dt);
    // By index: a child appended during the loop is reached at its end, while a
    // removal or reorder ends the loop (the rest are updated next frame).
    for (size_t i = 0; i < children.size(); ++i) {
        children[i]->UpdateTree(dt);
        if (ChildrenChanged())
            break;
    }
    if (!WindowRenderer || !WindowRenderer->IsRenderingToTexture())
        ClearChildrenChanged();
}

void TWindow::RenderTree()
{
    const bool root = IsRestRoot();
    if (root) {
        if (!rest)
            rest = std::make_unique<SRest>();
        rest->replayed = false;
        if (rest->skipped) {
            rest->skipped = false;
            // Nothing changed since the resting frame was drawn: it is sent again.
            if (rest->drawnAt == ScreenChanges && WindowRenderer->Replay(rest->frame)) {
                rest->replayed = true;
                CurrentRenderWindow = this;
                return;
            }
        }
    }
    // A tree that rested after its last frame, with nothing changed since,
    // most likely draws the same now: its drawing is kept, to be sent again
    // while it rests. (While things change from outside each frame, as
    // while the mouse moves, nothing is kept.)
    const bool record = root && rest->atRest && rest->quiet;
    if (record)
        WindowRenderer->BeginRecording(rest->checking ? rest->checked : rest->frame);
    const unsigned changes = ScreenChanges;
    ApplyCamera();
    CurrentRenderWindow = this;
    Draw();
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->RenderTree();
    CurrentRenderWindow = this;
    ApplyCamera();
    DrawOverlay();
    const bool recorded = record && WindowRenderer->EndRecording();
    if (!root)
        return;
    if (rest->checking) {
        rest->checking = false;
        ++RestCheck.frames;
        if (!recorded || !rest->checked.SameDrawing(rest->frame)) {
            ++RestCheck.mismatches;
            LogError("window %s: at rest, but drawn otherwise than its resting frame", name.c_str());
        }
        std::swap(rest->frame, rest->checked);
    }
    TRestWake wake;
    rest->atRest = TreeAtRest(wake);
    rest->wake = wake;
    rest->replayable = rest->atRest && recorded && ScreenChanges == changes;
    rest->drawnAt = changes;
}

bool TWindow::Dispatch(const TInputEvent& event)
{
    if (event.type == kInputChar || event.type == kInputKeyDown)
        return DispatchKey(event);
    return DispatchMouse(event);
}

bool TWindow::DispatchKey(const TInputEvent& event)
{
    if (event.type == kInputKeyDown && OnPreKey(event.key))
        return true;
    // A handler may add, remove or delete windows: walk a snapshot of weak
    // pointers and skip any child that died or left this window meanwhile.
    std::vector<TSafePointer<TWindow*>> snapshot(children.rbegin(), children.rend());
    for (const auto& child : snapshot) {
        TWindow* w = child.GetRaw();
        if (w && w->parent == this && w->Dispatch(event))
            return true;
    }
    return event.type == kInputChar ? OnChar(event.key) : OnKey(event.key);
}

bool TWindow::DispatchMouse(const TInputEvent& event)
{
    TPoint local(event.x - absRect.left, event.y - absRect.top);
    ScreenToView(local);
    const bool pre = (event.type == kInputLeftDown && OnPreMouseDown(local.x, local.y)) ||
                     (event.type == kInputLeftUp && OnPreMouseUp(local.x, local.y)) ||
                     (event.type == kInputMouseMove && OnPreMouseMove(local.x, local.y));
    if (pre)
        return true;
    std::vector<TSafePointer<TWindow*>> snapshot(children.rbegin(), children.rend());
    for (const auto& child : snapshot) {
        TWindow* w = child.GetRaw();
        if (!w || w->parent != this)
            continue;
        const TRect& r = w->absRect;
        const bool inside = event.x >= r.left && event.x < r.right && event.y >= r.top && event.y < r.bottom;
        if ((inside || w->capture) && w->Dispatch(event))
            return true;
    }
    return CallMouseHandler(event.type, local.x, local.y);
}

bool TWindow::CallMouseHandler(int type, int x, int y)
{
    switch (type) {
    case kInputLeftDown: return OnMouseDown(x, y);
    case kInputLeftUp: return OnMouseUp(x, y);
    case kInputMouseMove: return OnMouseMove(x, y);
    case kInputRightDown: return OnRightMouseDown(x, y);
    default: return false;
    }
}

bool TWindow::CameraInputsHold(bool toTexture) const
{
    const SCameraInputs& in = appliedInputs;
    if (!in.valid || in.renderer != WindowRenderer || in.toTexture != toTexture || !(in.rect == absRect) ||
        in.handles[0] != cameraPos || in.handles[1] != cameraScale || in.handles[2] != cameraAngle)
        return false;
    // Values compared bit for bit: a NaN read twice is the same input.
    if (cameraPos) {
        const TVec2 p = cameraPos->Get();
        if (!SameBits(p.x, in.values[0]) || !SameBits(p.y, in.values[1]))
            return false;
    }
    return (!cameraScale || SameBits(cameraScale->Get(), in.values[2])) &&
           (!cameraAngle || SameBits(cameraAngle->Get(), in.values[3]));
}

void TWindow::TakeCameraInputs(bool toTexture)
{
    SCameraInputs& in = appliedInputs;
    in.valid = true;
    in.renderer = WindowRenderer;
    in.toTexture = toTexture;
    in.rect = absRect;
    in.handles[0] = cameraPos;
    in.handles[1] = cameraScale;
    in.handles[2] = cameraAngle;
    const TVec2 p = cameraPos ? cameraPos->Get() : TVec2();
    in.values[0] = p.x;
    in.values[1] = p.y;
    in.values[2] = cameraScale ? cameraScale->Get() : 0.0f;
    in.values[3] = cameraAngle ? cameraAngle->Get() : 0.0f;
    TMatrix4 world;
    world.Translate(static_cast<float>(absRect.left) - kPixelAlign, static_cast<float>(absRect.top) - kPixelAlign);
    appliedWorld = world;
    appliedView = GetViewMatrix();
    ClipCorners(appliedClip);
}

void TWindow::ApplyCamera()
{
    if (!WindowRenderer)
        return;
    const unsigned setupCount = WindowRenderer->GetSetupCount();
    const bool toTexture = WindowRenderer->IsRenderingToTexture();
    if (!CameraInputsHold(toTexture)) {
        TakeCameraInputs(toTexture);
    } else if (setupCount == appliedSetupCount) {
        // Nothing set the renderer up since this window did, from the same inputs.
        return;
    }
    // Otherwise someone else set the renderer up in between (mostly the window
    // drawn before): the same rectangle and camera give the same matrices and
    // clip, which are only handed over again.
    WindowRenderer->SetTransforms(appliedWorld, WindowRenderer->GetWindowProjection(), appliedView);
    WindowRenderer->SetClip(appliedClip);
    appliedSetupCount = WindowRenderer->GetSetupCount();
}

void TWindow::ApplyClip()
{
    if (!WindowRenderer)
        return;
    TVec2 corners[4];
    ClipCorners(corners);
    WindowRenderer->SetClip(corners);
}

void TWindow::ClipCorners(TVec2 corners[4]) const
{
    const float l = static_cast<float>(absRect.left) - kPixelAlign;
    const float t = static_cast<float>(absRect.top) - kPixelAlign;
    const float r = static_cast<float>(absRect.right) - kPixelAlign;
    const float b = static_cast<float>(absRect.bottom) - kPixelAlign;
    corners[0] = {l, t};
    corners[1] = {l, b};
    corners[2] = {r, t};
    corners[3] = {r, b};
    // An edge exactly on 0 would not clip, hence 0.01.
    if (!WindowRenderer->IsRenderingToTexture())
        for (int i = 0; i < 4; ++i) {
            corners[i].x = std::clamp(corners[i].x, 0.01f, static_cast<float>(kCanvasWidth));
            corners[i].y = std::clamp(corners[i].y, 0.01f, static_cast<float>(kCanvasHeight));
        }
    ScreenToViewCorners(corners);
}

void TWindow::ViewToCanvas(TPoint& p) const
{
    ViewToScreen(p);
    p.x += absRect.left;
    p.y += absRect.top;
}

void TWindow::CanvasToView(TPoint& p) const
{
    p.x -= absRect.left;
    p.y -= absRect.top;
    ScreenToView(p);
}

void TWindow::ViewToParent(TPoint& p) const
{
    ViewToScreen(p);
    p.x += rect.left;
    p.y += rect.top;
}

void TWindow::ParentToView(TPoint& p) const
{
    p.x -= rect.left;
    p.y -= rect.top;
    ScreenToView(p);
}

bool TClipper::OnMouseDown(int, int) { return false; }
bool TClipper::OnMouseUp(int, int) { return false; }
bool TClipper::OnMouseMove(int, int) { return false; }
