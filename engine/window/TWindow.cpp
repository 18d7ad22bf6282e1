#include "engine/window/TWindow.h"

#include <algorithm>

#include "engine/window/IWindowRenderer.h"
#include "engine/window/TCanvasMapping.h"
#include "engine/window/TInputEvent.h"

TWindow* CurrentRenderWindow = nullptr;
IWindowRenderer* WindowRenderer = nullptr;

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
}

void TWindow::PlaceAfter(TWindow* other)
{
    if (!parent || other == this || !parent->IsChild(other))
        return;
    auto& list = parent->children;
    list.erase(std::find(list.begin(), list.end(), this));
    list.insert(std::find(list.begin(), list.end(), other) + 1, this);
    parent->MarkChildrenChanged();
}

void TWindow::MoveTo(int x, int y)
{
    const int w = rect.Width(), h = rect.Height();
    rect = TRect(x, y, x + w, y + h);
    UpdateRects();
}

void TWindow::SetSize(int w, int h)
{
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
    UpdateRects();
}

void TWindow::SetRect(const TRect& r)
{
    rect = r;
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

void TWindow::UpdateTree(float dt)
{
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
    ApplyCamera();
    CurrentRenderWindow = this;
    Draw();
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->RenderTree();
    CurrentRenderWindow = this;
    ApplyCamera();
    DrawOverlay();
}

bool TWindow::Dispatch(const TInputEvent& event)
{
    if (event.type == kInputChar || event.type == kInputKeyDown)
        return DispatchKey(event);
    return DispatchMouse(event);
}

bool TWindow::DispatchKey(const TInputEvent& event)
{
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

bool TWindow::SCameraSetup::SameAs(const SCameraSetup& o) const
{
    if (!valid || !o.valid || renderer != o.renderer || setupCount != o.setupCount || toTexture != o.toTexture || !(rect == o.rect))
        return false;
    for (int i = 0; i < 3; ++i)
        if (handles[i] != o.handles[i])
            return false;
    // Values compared bit for bit: a NaN read twice is the same input.
    for (int i = 0; i < 4; ++i)
        if (!SameBits(values[i], o.values[i]))
            return false;
    return true;
}

TWindow::SCameraSetup TWindow::CameraSetupNow() const
{
    SCameraSetup now;
    now.valid = true;
    now.renderer = WindowRenderer;
    now.setupCount = WindowRenderer->GetSetupCount();
    now.toTexture = WindowRenderer->IsRenderingToTexture();
    now.rect = absRect;
    now.handles[0] = cameraPos;
    now.handles[1] = cameraScale;
    now.handles[2] = cameraAngle;
    if (cameraPos) {
        const TVec2 p = cameraPos->Get();
        now.values[0] = p.x;
        now.values[1] = p.y;
    }
    if (cameraScale)
        now.values[2] = cameraScale->Get();
    if (cameraAngle)
        now.values[3] = cameraAngle->Get();
    return now;
}

void TWindow::ApplyCamera()
{
    if (!WindowRenderer)
        return;
    SCameraSetup now = CameraSetupNow();
    if (now.SameAs(appliedCamera))
        return;
    TMatrix4 world;
    // Half a pixel back so that texels meet pixels.
    world.Translate(static_cast<float>(absRect.left) - 0.5f, static_cast<float>(absRect.top) - 0.5f);
    WindowRenderer->SetTransforms(world, WindowRenderer->GetWindowProjection(), GetViewMatrix());
    ApplyClip();
    now.setupCount = WindowRenderer->GetSetupCount();
    appliedCamera = now;
}

void TWindow::ApplyClip()
{
    if (!WindowRenderer)
        return;
    const float l = static_cast<float>(absRect.left), t = static_cast<float>(absRect.top);
    const float r = static_cast<float>(absRect.right), b = static_cast<float>(absRect.bottom);
    TVec2 corners[4] = {{l, t}, {l, b}, {r, t}, {r, b}};
    // An edge exactly on 0 would not clip, hence 0.01.
    if (!WindowRenderer->IsRenderingToTexture())
        for (TVec2& c : corners) {
            c.x = std::clamp(c.x, 0.01f, static_cast<float>(kCanvasWidth));
            c.y = std::clamp(c.y, 0.01f, static_cast<float>(kCanvasHeight));
        }
    ScreenToViewCorners(corners);
    WindowRenderer->SetClip(corners);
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
