/*
 * Builds small window trees from probes that write each handler call into a shared log, then
 * compares the log with the exact order expected. Input goes in through Dispatch() and updates
 * through UpdateTree(), both called on the root in nearly every case. Probes let events pass
 * unless a consume flag is set, so a test decides where a walk ends. One-shot hooks let a handler
 * add, remove, delete or reorder windows while the walk is still running.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/window/TInputEvent.h"
#include "engine/window/TWindow.h"

namespace {
// Records every handler call as "name:handler" and answers as told.
class TProbe : public TWindow {
public:
    // The log is kept by reference and the destructor writes to it, so it must outlive the probe;
    // the tests declare it before the root window.
    TProbe(std::string n, std::vector<std::string>& log, TRect r = TRect(0, 0, 1280, 768)) : log(log)
    {
        SetName(n);
        SetRect(r);
    }
    ~TProbe() override { log.push_back(GetName() + ":deleted"); }

    bool OnMouseDown(int x, int y) override { return Record("down", x, y, consumeMouse); }
    bool OnMouseUp(int x, int y) override { return Record("up", x, y, consumeMouse); }
    bool OnMouseMove(int x, int y) override { return Record("move", x, y, consumeMouse); }
    bool OnPreMouseDown(int x, int y) override { return Record("predown", x, y, consumePre); }
    bool OnKey(int key) override { return Record("key", key, 0, consumeKey); }
    bool OnChar(int key) override { return Record("char", key, 0, consumeKey); }
    void Update(float) override
    {
        log.push_back(GetName() + ":update");
        RunOnce(onUpdate);
    }

    // consumePre answers only for the pre-handler, while consumeKey covers both keys and
    // characters.
    bool consumeMouse = false, consumePre = false, consumeKey = false;
    std::function<void()> onHandler, onUpdate;  // one-shot

private:
    bool Record(const char* what, int x, int y, bool result)
    {
        // Logged before the hook runs, so whatever the hook causes, such as a deletion, appears
        // after the call that caused it. Key handlers pass the key as x and 0 as y: 'A' gives
        // "key(65,0)".
        log.push_back(GetName() + ":" + what + "(" + std::to_string(x) + "," + std::to_string(y) + ")");
        RunOnce(onHandler);
        return result;
    }
    // Hooks fire once: they are taken out before running, so they may change the hooks.
    static void RunOnce(std::function<void()>& hook)
    {
        if (!hook)
            return;
        auto run = std::move(hook);
        // A moved-from std::function is not guaranteed to be empty, so it is cleared explicitly. A
        // hook set during run() then survives for the next call.
        hook = nullptr;
        run();
    }
    std::vector<std::string>& log;
};

TInputEvent Event(int type, int x = 0, int y = 0, int key = 0)
{
    TInputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.key = key;
    return e;
}
} // namespace

TEST(TWindow, ClassChainsAnswerIsKindOf)
{
    TClipper clipper;
    // Asked through the base pointer, so the answer has to come from the object's real class.
    TWindow* w = &clipper;
    EXPECT_TRUE(w->IsKindOf(TClipper::ClassId()));
    EXPECT_TRUE(w->IsKindOf(TWindow::ClassId()));
    TWindow plain;
    EXPECT_FALSE(plain.IsKindOf(TClipper::ClassId()));
    // A clipper lets presses through to its parent but keeps right presses.
    EXPECT_FALSE(clipper.OnMouseDown(0, 0));
    EXPECT_TRUE(clipper.OnRightMouseDown(0, 0));
}

TEST(TWindow, RectanglesFollowParentsAndReparenting)
{
    std::vector<std::string> log;
    TWindow root;
    auto* a = new TProbe("a", log, TRect(100, 50, 300, 150));
    auto* b = new TProbe("b", log, TRect(10, 20, 30, 40));
    root.AddChild(a);
    a->AddChild(b);
    // A child's rectangle is relative to its parent: b's corner (10,20) inside a at (100,50) gives
    // (110,70).
    EXPECT_EQ(b->GetAbsRect(), TRect(110, 70, 130, 90));
    // Moving keeps the size of 200 by 100 and carries b along, whose corner becomes (210,120).
    a->MoveTo(200, 100);
    EXPECT_EQ(a->GetAbsRect(), TRect(200, 100, 400, 200));
    EXPECT_EQ(b->GetAbsRect(), TRect(210, 120, 230, 140));
    // Re-parenting takes the window from its old parent and flags that parent.
    root.AddChild(b);
    EXPECT_FALSE(a->HasChildren());
    EXPECT_TRUE(a->ChildrenChanged());
    EXPECT_EQ(b->GetParent(), &root);
    EXPECT_EQ(b->GetAbsRect(), TRect(10, 20, 30, 40));
    // Adding a window to the parent it already has must not list it twice: the count stays at two,
    // a and b.
    root.AddChild(b);
    EXPECT_EQ(root.GetChildren().size(), 2u);
}

TEST(TWindow, FindChildReturnsTheLowerOfTwoNames)
{
    std::vector<std::string> log;
    TWindow root;
    // Added first, so it lies below the second window of the same name.
    auto* first = new TProbe("same", log);
    root.AddChild(first);
    root.AddChild(new TProbe("same", log));
    EXPECT_EQ(root.FindChild("same"), first);
    EXPECT_EQ(root.FindChild("none"), nullptr);
}

TEST(TWindow, KeysReachTheTopmostDescendantFirst)
{
    std::vector<std::string> log;
    TWindow root;
    auto* low = new TProbe("low", log, TRect(0, 0, 10, 10));
    auto* top = new TProbe("top", log, TRect(500, 500, 510, 510));
    auto* inner = new TProbe("inner", log);
    root.AddChild(low);
    root.AddChild(top);
    top->AddChild(inner);
    // Keys ignore rectangles: low and top lie far apart and the event carries no position, yet
    // both are offered it. Nobody consumes it, so the answer is false.
    EXPECT_FALSE(root.Dispatch(Event(kInputKeyDown, 0, 0, 'A')));
    EXPECT_EQ(log, (std::vector<std::string>{"inner:key(65,0)", "top:key(65,0)", "low:key(65,0)"}));
    log.clear();
    // top's child is still asked before top itself; low comes after the consumer and gets nothing.
    top->consumeKey = true;
    EXPECT_TRUE(root.Dispatch(Event(kInputChar, 0, 0, 'z')));
    EXPECT_EQ(log, (std::vector<std::string>{"inner:char(122,0)", "top:char(122,0)"}));
}

TEST(TWindow, ClicksGoPreHandlerThenChildrenUnderThePointThenSelf)
{
    std::vector<std::string> log;
    TProbe root("root", log);
    auto* under = new TProbe("under", log, TRect(100, 100, 200, 200));
    auto* elsewhere = new TProbe("elsewhere", log, TRect(300, 300, 400, 400));
    auto* over = new TProbe("over", log, TRect(150, 150, 250, 250));
    root.AddChild(under);
    root.AddChild(elsewhere);
    root.AddChild(over);
    root.consumeMouse = true;
    EXPECT_TRUE(root.Dispatch(Event(kInputLeftDown, 160, 170)));
    // Each window gets the point in its own coordinates: (160,170) is (10,20) in over, whose
    // corner is (150,150), and (60,70) in under, at (100,100). elsewhere does not contain the
    // point, so not even its pre-handler is called.
    EXPECT_EQ(log, (std::vector<std::string>{"root:predown(160,170)", "over:predown(10,20)", "over:down(10,20)",
                                             "under:predown(60,70)", "under:down(60,70)", "root:down(160,170)"}));
    // The first consuming child ends the walk; a consuming pre-handler ends it at once.
    log.clear();
    over->consumeMouse = true;
    EXPECT_TRUE(root.Dispatch(Event(kInputLeftDown, 160, 170)));
    // With over:down as the last entry, neither under nor the root's own handler was reached.
    EXPECT_EQ(log.back(), "over:down(10,20)");
    log.clear();
    root.consumePre = true;
    EXPECT_TRUE(root.Dispatch(Event(kInputLeftDown, 160, 170)));
    EXPECT_EQ(log, (std::vector<std::string>{"root:predown(160,170)"}));
}

TEST(TWindow, CaptureReceivesEventsOutsideItsRectangle)
{
    std::vector<std::string> log;
    TWindow root;
    auto* slider = new TProbe("slider", log, TRect(0, 0, 10, 10));
    root.AddChild(slider);
    root.Dispatch(Event(kInputMouseMove, 600, 600));
    EXPECT_TRUE(log.empty());
    // Until now the point (600,600) missed the slider's 10 by 10 rectangle; capture lifts that
    // test.
    slider->SetCapture(true);
    root.Dispatch(Event(kInputLeftUp, 600, 600));
    EXPECT_EQ(log, (std::vector<std::string>{"slider:up(600,600)"}));
    // Leave and key-up have no handler: nobody consumes them.
    EXPECT_FALSE(slider->Dispatch(Event(kInputMouseLeave)));
}

TEST(TWindow, DispatchSurvivesHandlersThatChangeTheTree)
{
    std::vector<std::string> log;
    TWindow root;
    // All three share one rectangle, so the point (5,5) hits each of them and only their order
    // decides who is asked first.
    auto* a = new TProbe("a", log, TRect(0, 0, 100, 100));
    auto* b = new TProbe("b", log, TRect(0, 0, 100, 100));
    auto* c = new TProbe("c", log, TRect(0, 0, 100, 100));
    root.AddChild(a);
    root.AddChild(b);
    root.AddChild(c);
    // The topmost child deletes its lower sibling and adds a new one, then lets
    // the event through: the deleted window is skipped, the new one not offered.
    TProbe* d = nullptr;
    c->onHandler = [&] {
        // Taken out of the tree before it is deleted, so the root keeps no pointer to a dead
        // window.
        root.RemoveChild(b);
        delete b;
        d = new TProbe("d", log, TRect(0, 0, 100, 100));
        root.AddChild(d);
    };
    // No probe consumes the move, yet the answer is true, unlike for the unconsumed key further
    // down.
    EXPECT_TRUE(root.Dispatch(Event(kInputMouseMove, 5, 5)));
    EXPECT_EQ(log, (std::vector<std::string>{"c:move(5,5)", "b:deleted", "a:move(5,5)"}));
    log.clear();
    // The children are now a, c and d, with d on top. It deletes c, the very next window in the
    // walk, and a must still get the key.
    d->onHandler = [&] {
        root.RemoveChild(c);
        delete c;
    };
    EXPECT_FALSE(root.Dispatch(Event(kInputKeyDown, 0, 0, 'K')));
    EXPECT_EQ(log, (std::vector<std::string>{"d:key(75,0)", "c:deleted", "a:key(75,0)"}));
}

TEST(TWindow, UpdateStopsWhenTheListChangesButReachesAppendedChildren)
{
    std::vector<std::string> log;
    TWindow root;
    auto* a = new TProbe("a", log);
    auto* b = new TProbe("b", log);
    auto* c = new TProbe("c", log);
    root.AddChild(a);
    root.AddChild(b);
    root.AddChild(c);
    // Appending leaves the places of b and c as they were, so the pass goes on and takes in d at
    // the end.
    a->onUpdate = [&] {
        root.AddChild(new TProbe("d", log));
    };
    root.UpdateTree(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a:update", "b:update", "c:update", "d:update"}));
    log.clear();
    // Reordering shifts windows the pass has not reached yet, so it stops after a; b, c and d get
    // no update this time.
    a->onUpdate = [&] { b->BringToFront(); };
    root.UpdateTree(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a:update"}));
    // The flag raised by the reordering is cleared by the time UpdateTree() returns.
    EXPECT_FALSE(root.ChildrenChanged());
}
