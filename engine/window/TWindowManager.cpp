#include "engine/window/TWindowManager.h"

#include <algorithm>

#include "engine/window/IPointerHold.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TInputEvent.h"
#include "engine/window/TRest.h"

TWindowManager* WindowManager = nullptr;
std::vector<TWindow*> ShownWindows;
std::vector<TWindow*> ClosedWindows;
TPoint MousePos;
IPointerHold* PointerHold = nullptr;

namespace {
bool Contains(const std::vector<TWindow*>& list, const TWindow* w)
{
    return std::find(list.begin(), list.end(), w) != list.end();
}

void Erase(std::vector<TWindow*>& list, const TWindow* w)
{
    list.erase(std::find(list.begin(), list.end(), w));
}

// Counts a handler's depth for its length.
class TDepth {
public:
    explicit TDepth(int& d) : depth(d) { ++depth; }
    ~TDepth() { --depth; }
    TDepth(const TDepth&) = delete;
    TDepth& operator=(const TDepth&) = delete;

private:
    int& depth;
};
} // namespace

TWindowManager::TWindowManager() { SetName("WindowManager"); }

void TWindowManager::DrawOverlay() {}

void TWindowManager::Update(float dt)
{
    TDepth busy(handlerDepth);
    UpdateWindows(dt);
    ++updatedFrames;
}

void TWindowManager::UpdateWindows(float dt)
{
    DeleteClosedWindows();
    if (CursorManager)
        CursorManager->UpdateCursor(dt);
    // The manager's own content is not updated, only its children's trees.
    for (size_t i = 0; i < children.size(); ++i) {
        children[i]->UpdateTree(dt);
        if (ChildrenChanged())
            break;
    }
    ClearChildrenChanged();
}

void TWindowManager::DeleteClosedWindows()
{
    // Swapped out first: a destructor may close further windows, which then
    // wait for the next update.
    std::vector<TWindow*> closed;
    closed.swap(ClosedWindows);
    for (TWindow* w : closed)
        delete w;
}

void TWindowManager::Render()
{
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->RenderTree();
    CurrentRenderWindow = this;
    ApplyCamera();
    DrawOverlay();
    // The software cursor is the last thing of the frame.
    if (CursorManager)
        CursorManager->RenderCursor();
    CurrentRenderWindow = nullptr;
}

void TWindowManager::Show(TWindow* w)
{
    if (!w)
        return;
    // Shown again before its deletion: it must not be deleted under the stack.
    if (Contains(ClosedWindows, w))
        Erase(ClosedWindows, w);
    if (!Contains(ShownWindows, w))
        ShownWindows.push_back(w);
    AddChild(w);
}

void TWindowManager::Close(TWindow* w)
{
    if (!w)
        return;
    Hide(w);
    // Queued once only: a second close must not delete the window twice.
    if (!Contains(ClosedWindows, w))
        ClosedWindows.push_back(w);
}

void TWindowManager::Hide(TWindow* w)
{
    if (!Contains(ShownWindows, w))
        return;
    RemoveChild(w);
    Erase(ShownWindows, w);
    MarkChildrenChanged();
}

void TWindowManager::Switch(TWindow* newWindow, TWindow* oldWindow, bool close)
{
    Show(newWindow);
    if (close)
        Close(oldWindow);
    else
        Hide(oldWindow);
}

bool TWindowManager::IsFader(const TWindow* w) const { return faderClass && w->IsKindOf(faderClass); }

TWindow* TWindowManager::TopWindow() const
{
    for (auto it = ShownWindows.rbegin(); it != ShownWindows.rend(); ++it)
        if (!IsFader(*it))
            return *it;
    return nullptr;
}

TWindow* TWindowManager::GetTopFader() const
{
    if (ShownWindows.empty() || !IsFader(ShownWindows.back()))
        return nullptr;
    return ShownWindows.back();
}

TPoint TWindowManager::TakeHeldMotion()
{
    const TPoint taken = heldMotion;
    heldMotion = TPoint();
    return taken;
}

void TWindowManager::AddHeldMotion(int dx, int dy)
{
    heldMotion.x += dx;
    heldMotion.y += dy;
}

void TWindowManager::HoldInputUntilShown()
{
    // A scene built before the loop runs (or by a test) blocks nobody.
    if (handlerDepth == 0)
        return;
    // A frame tick updates, shows the frame the tick before drew, then draws
    // its own: the frame drawn after the load is shown by the second tick
    // from now, after its update. Input taken after that tick may have been
    // made while it was being shown, the old frame still on screen (a first
    // frame of a new scene can take long to show); input taken after the
    // third update was made at the new scene.
    inputHeldUntil = updatedFrames + 3;
}

bool TWindowManager::DropsHeldInput(const TInputEvent& e)
{
    const bool press = e.type == kInputLeftDown || e.type == kInputRightDown;
    const bool release = e.type == kInputLeftUp || e.type == kInputRightUp;
    const bool key = e.type == kInputKeyDown || e.type == kInputKeyUp || e.type == kInputChar;
    // Unsigned difference: the count may wrap.
    if (static_cast<int>(inputHeldUntil - updatedFrames) > 0 && (press || release || key)) {
        leftPressDropped = leftPressDropped || e.type == kInputLeftDown;
        return true;
    }
    // Released over a button, it would send the button's command.
    if (e.type == kInputLeftUp && leftPressDropped) {
        leftPressDropped = false;
        return true;
    }
    if (e.type == kInputLeftDown)
        leftPressDropped = false;
    return false;
}

void TWindowManager::HandleInput(const TInputEvent& event)
{
    TDepth busy(handlerDepth);
    NoteScreenChange();
    if (event.type == kInputMouseHeld) {
        AddHeldMotion(event.x, event.y);
        leftDown = (event.flags & kMouseLeftHeld) != 0;
        rightDown = (event.flags & kMouseRightHeld) != 0;
        if (CursorHidden)
            return;
        // The held pointer has not moved: its window hears a move where the mouse is.
        TInputEvent move;
        move.type = kInputMouseMove;
        move.x = MousePos.x;
        move.y = MousePos.y;
        move.flags = event.flags;
        Dispatch(move);
        return;
    }
    TInputEvent e = event;
    const bool mouse = e.type == kInputLeftDown || e.type == kInputLeftUp || e.type == kInputMouseMove ||
                       e.type == kInputRightDown || e.type == kInputRightUp;
    if (mouse) {
        const TPoint p = ScreenToCanvas(mapping, e.x, e.y);
        e.x = p.x;
        e.y = p.y;
        if (e.type == kInputLeftDown)
            leftDown = true;
        else if (e.type == kInputLeftUp)
            leftDown = false;
        else if (e.type == kInputRightDown)
            rightDown = true;
        else if (e.type == kInputRightUp)
            rightDown = false;
        else {
            leftDown = (e.flags & kMouseLeftHeld) != 0;
            rightDown = (e.flags & kMouseRightHeld) != 0;
        }
    }
    if ((e.flags & kKeyShift) && e.type == kInputKeyDown)
        shiftDown = true;
    else if ((e.flags & kKeyShift) && e.type == kInputKeyUp)
        shiftDown = false;
    else if (e.type == kInputMouseMove) {
        MousePos = TPoint(e.x, e.y);
        if (CursorManager)
            CursorManager->MoveCursor(e.x, e.y);
    }
    // While the pointer is taken from the player, mouse input is dropped.
    if (mouse && CursorHidden)
        return;
    // The buttons, Shift and the mouse are tracked above all the same.
    if (DropsHeldInput(e))
        return;
    Dispatch(e);
}

void TWindowManager::DestroyAll(TWindowManager* manager)
{
    // The manager's list only mirrors the stack; the stack owns the windows.
    if (manager)
        manager->children.clear();
    std::vector<TWindow*> shown;
    shown.swap(ShownWindows);
    for (TWindow* w : shown)
        delete w;
    // Windows closed in the last frame would otherwise never be deleted.
    std::vector<TWindow*> closed;
    closed.swap(ClosedWindows);
    for (TWindow* w : closed)
        delete w;
    delete manager;
}

void CreateWindowManager()
{
    WindowManager = new TWindowManager();
    CreateCursorManager();
}

void DestroyWindowManager()
{
    TWindowManager* manager = WindowManager;
    WindowManager = nullptr;
    DestroyCursorManager();
    TWindowManager::DestroyAll(manager);
}
