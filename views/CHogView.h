#pragma once
#include <memory>
#include <string>

#include "engine/util/TSafePointer.h"
#include "ui/IQuest.h"
#include "views/CView.h"

class TXmlNode;

// The profile setting ("default" section) naming the developer player, for
// whom F11 completes the current hidden-object task at once.
extern const char* const kDeveloperNameKey;
extern const char* const kDeveloperNameDefault;

// A scene in which the player searches a painted picture for listed objects:
// a view with a task area that lists what is to be found, the tasks of its
// TASKS element (a GROUP of HEAP and TEXT tasks, or one HEAP or TEXT task by
// itself), the task being played (property "curTask") and its own click: a
// hit or miss never involves blockers or remarks, and misses in the expert
// game mode count towards the penalty screen (five in a row). Once the task
// area has nothing left, the view's script hears "OnHogComplete" with the task.
class CHogView : public CView {
    QM_CLASS(CHogView, CView)
public:
    // A saved view (with "curTask") rebuilds its task area from its TASKS at once.
    CHogView(TXmlNode& element, IQuest* quest);
    ~CHogView() override;

    // The view's update; then, when the task area has nothing left while a
    // task is set: "OnHogComplete" with the task, and the task is cleared.
    void Update(float dt) override;
    bool OnMouseDown(int x, int y) override;
    // F11 completes the task for the developer player; every key is taken
    // (but Escape while the scene has no HUD bar: it opens the in-game menu).
    bool OnKey(int key) override;
    // The view, then its TASKS with what is left of the current task.
    void Save(TXmlNode& element) override;
    // "OnOpen" runs only when no task is in progress; the task area is
    // attached to the quest's current panel when that is the hidden-object panel.
    void OnOpen() override;
    void OnClose() override;

    // Feeds the task area with the task's HEAP and TEXT elements, makes it the
    // current task and shows or hides the entities by their value "hog".
    void SetTask(const std::string& task);
    // Null for a view made without a quest.
    IHogTasks* GetTaskContent() const { return taskContent.get(); }
    TXmlNode* GetTaskDefs() const { return taskDefs.get(); }

private:
    // "OnHogComplete" with the current task; the task is cleared.
    void CompleteTask();
    // An item of this view left in the hand by the click flies back to its place.
    void SendHeldItemBack(CBaseEntity* heldBefore);
    void ShowByTask();
    // The panel forgets the task area when it still shows it.
    void DetachTaskContent();

    std::unique_ptr<TXmlNode> taskDefs;
    std::unique_ptr<IHogTasks> taskContent;
    // The hidden-object panel the task area is attached to.
    TSafePointer<TWindow*> attachedPanel;
    bool completing = false;  // inside OnHogComplete
};

// The task of the current view when it is a hidden-object view, else "".
std::string CurrentHogTask(IQuest& quest);
// The current view's SetTask when it is a hidden-object view.
void AddHogTask(IQuest& quest, const std::string& task);
