/*
 * Runs a hidden-object scene: it feeds the current task's definitions to the task area, sets which
 * entities are drawn, and reports completion to the scripts. The value "curTask" ties it together:
 * SetTask writes it, Update watches it while the area has no tasks left, and CompleteTask clears
 * it. The constructor needs the task area and the definitions in place before it calls SetTask.
 * Clicks go to the HUD bar, then to the entities, and an item still in hand afterwards flies back.
 * OnOpen attaches the area to a panel, and both OnClose and the destructor detach it.
 */
#include "views/CHogView.h"

#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/window/TInputEvent.h"
#include "scene/entities/CEntity.h"
#include "ui/IQuest.h"
#include "views/effects/CEntityMover.h"

const char* const kDeveloperNameKey = "developer_name";
const char* const kDeveloperNameDefault = "brulnefopq";

namespace {
// The area of the task list on the panel.
constexpr int kTaskLeft = 150, kTaskTop = 25, kTaskRight = 500, kTaskBottom = 112;

// A copy of an element (attributes and children, deeply) into an empty one.
void CopyElement(TXmlNode& source, TXmlNode& into)
{
    std::string key, value;
    // Reading moves the source's own attribute and child cursors, so both are reset first. A
    // caller looping over the parent is not disturbed, since the parent's cursor is a different
    // one.
    source.ResetAttributes();
    while (source.NextAttribute(key, value))
        into.AddAttribute(key, value);
    TXmlNode* child = nullptr;
    source.RestartChildren();
    while (source.NextChild(&child))
        CopyElement(*child, *into.AddChild(child->GetName()));
}

bool IsExpertPlayer()
{
    TProfileStore* store = ProfileStore();
    // The mode is stored per player, under "game_mode_" followed by the user name; without a store
    // nobody is an expert.
    return store && store->GetString("game_mode_" + store->GetCurrentUser(), "", "default") == "expert";
}

bool IsDeveloperPlayer()
{
    TProfileStore* store = ProfileStore();
    return store && store->GetCurrentUser() == store->GetString(kDeveloperNameKey, kDeveloperNameDefault, "default");
}

CHogView* CurrentHogView(IQuest& quest) { return SafeCast<CHogView>(quest.GetCurrentView()); }
} // namespace

CHogView::CHogView(TXmlNode& element, IQuest* owner) : CView(element, owner)
{
    kind = "HOG";
    if (owner) {
        taskContent = owner->CreateHogTasks();
        taskContent->SetRect(kTaskLeft, kTaskTop, kTaskRight, kTaskBottom);
    }
    TXmlNode* child = nullptr;
    element.RestartChildren();
    while (element.NextChild(&child))
        if (child->IsName("TASKS")) {
            // Each TASKS child replaces the one before, so the last one counts.
            taskDefs = std::make_unique<TXmlNode>();
            taskDefs->Assign(*child);
        }
    const std::string task = GetValue("curTask");
    if (!task.empty())
        SetTask(task);
}

CHogView::~CHogView() { DetachTaskContent(); }

void CHogView::DetachTaskContent()
{
    // A panel is remembered only after taskContent has shown itself on it, so taskContent needs no
    // null test here. Forgetting the panel afterwards makes a second call, from the destructor
    // after OnClose, do nothing.
    if (TWindow* panel = attachedPanel.GetRaw())
        taskContent->LeavePanel(panel);
    attachedPanel = nullptr;
}

void CHogView::SetTask(const std::string& task)
{
    if (taskDefs) {
        TXmlNode* child = nullptr;
        taskDefs->RestartChildren();
        while (taskDefs->NextChild(&child)) {
            // The search does not stop at the first match: each definition with this name adds its
            // tasks, and a GROUP adds its HEAP and TEXT parts one by one.
            if (child->GetAttribute("name") != task)
                continue;
            if (child->IsName("GROUP")) {
                TXmlNode* part = nullptr;
                child->RestartChildren();
                while (child->NextChild(&part))
                    if (taskContent && (part->IsName("HEAP") || part->IsName("TEXT")))
                        taskContent->AddTask(*part);
            } else if (taskContent && (child->IsName("HEAP") || child->IsName("TEXT"))) {
                taskContent->AddTask(*child);
            }
        }
        // Set even when no definition matched; if the area then has no tasks, the next Update
        // completes the task at once.
        SetValue("curTask", task);
        LogEvent("value", "%s.curTask = %s", GetName().c_str(), task.c_str());
    }
    ShowByTask();
}

void CHogView::ShowByTask()
{
    const std::string current = GetValue("curTask");
    // With "paralel" set to "false", entities of other tasks are left as they are and only deleted
    // ones of this task are hidden. Otherwise "draw" is set both ways: with "t1" current, "t1" and
    // "default" are drawn and "t2" is not.
    const bool hiding = GetValue("paralel") == "false";
    for (const auto& owned : entities) {
        auto* entity = SafeCast<CEntity>(owned.get());
        const std::string hog = entity ? entity->GetValue("hog") : std::string();
        if (hog.empty())
            continue;
        const bool ofTask = hog == current || hog == "default";
        if (!hiding)
            entity->SetValue("draw", ofTask ? "true" : "false");
        else if (ofTask && entity->GetValue("del") == "true")
            entity->SetValue("draw", "false");
    }
}

void CHogView::Update(float dt)
{
    CView::Update(dt);
    // The test for an empty "curTask" keeps a finished task from completing again every frame.
    if (taskContent && !taskContent->HasTasks() && !GetValue("curTask").empty())
        CompleteTask();
}

void CHogView::CompleteTask()
{
    // The script may switch the location, and the switch's capture updates
    // this view again before "curTask" is cleared: the task completes once.
    if (completing)
        return;
    completing = true;
    // Copied before the script runs, because the script may change the value and the log line
    // below still needs the old name.
    const std::string task = GetValue("curTask");
    const bool handled = CallScript("OnHogComplete", task, "");
    completing = false;
    LogEvent("hook", "OnHogComplete %s %s -> %s", GetName().c_str(), task.c_str(), handled ? "true" : "false");
    SetValue("curTask", "");
}

bool CHogView::OnKey(int key)
{
    // Completes the task whether or not items are still missing.
    if (key == kVkF11 && IsDeveloperPlayer() && !GetValue("curTask").empty())
        CompleteTask();
    return true;
}

bool CHogView::OnMouseDown(int x, int y)
{
    if (clickedThisFrame)
        return true;
    clickedThisFrame = true;
    // The HUD bar takes its presses first (canvas points).
    IHudBar* bar = quest ? quest->GetHudBar() : nullptr;
    const TPoint screen = ScreenPoint(x, y);
    if (bar && bar->OnMouseDown(screen.x, screen.y)) {
        bar->ResetMisses();
        return true;
    }
    pressed = true;
    // Noted before the entities see the click, so an item picked up by this very click is not sent
    // straight back.
    CBaseEntity* held = GetHandItem();
    // Walks a snapshot, because a click can run scripts that change the entity list.
    for (const auto& entity : EntitySnapshot(true)) {
        if (!entity || !entity->OnClick(x, y))
            continue;
        SendHeldItemBack(held);
        if (bar)
            bar->ResetMisses();
        return true;
    }
    // The click hit nothing: the held item goes back, and only an expert is charged with a miss.
    SendHeldItemBack(held);
    if (bar && IsExpertPlayer())
        bar->CountMiss();
    return true;
}

void CHogView::SendHeldItemBack(CBaseEntity* heldBefore)
{
    // The hand is read again, since the click may have used the item up. heldBefore may be gone by
    // now, so it is only tested for null and must not be dereferenced. Items owned by another view
    // stay in the hand.
    CBaseEntity* item = GetHandItem();
    if (!quest || !item || !heldBefore || item->GetOwner() != this)
        return;
    std::unique_ptr<CBaseEntity> flying = quest->ClearHand();
    auto* entity = SafeCast<CEntity>(flying.get());
    if (!entity)
        return;
    // Released only once the cast has succeeded, and before the mover's pointer takes over, so the
    // entity has one owner at a time.
    flying.release();
    quest->AddEffect(new CHogMover(quest, std::unique_ptr<CEntity>(entity)));
}

void CHogView::OnOpen()
{
    if (GetValue("curTask").empty())
        CView::OnOpen();
    // The scene's hidden-object panel: SetCurrentView makes it the current
    // panel only after the view has opened.
    if (taskContent)
        attachedPanel = taskContent->ShowOnPanel();
}

void CHogView::OnClose()
{
    CView::OnClose();
    DetachTaskContent();
}

// Writes the definitions back with the current task replaced by what the area says is left of it,
// so a reload resumes it; other groups and heaps are copied whole.
void CHogView::Save(TXmlNode& element)
{
    CView::Save(element);
    TXmlNode* out = element.AddChild("TASKS");
    const std::string current = GetValue("curTask");
    bool written = false;
    if (taskDefs) {
        TXmlNode* child = nullptr;
        taskDefs->RestartChildren();
        while (taskDefs->NextChild(&child)) {
            const bool isCurrent = child->GetAttribute("name") == current;
            if (child->IsName("GROUP")) {
                TXmlNode* group = out->AddChild("GROUP");
                if (isCurrent) {
                    if (taskContent)
                        taskContent->Save(*group);
                    // The group was created bare, so it needs its name again for SetTask to find
                    // it on reload.
                    group->AddAttribute("name", current);
                    written = true;
                } else {
                    CopyElement(*child, *group);
                }
            } else if (child->IsName("HEAP")) {
                if (isCurrent) {
                    if (taskContent)
                        taskContent->Save(*out);
                    written = true;
                } else {
                    CopyElement(*child, *out->AddChild("HEAP"));
                }
            }
        }
    }
    // No group or heap matched "curTask", so whatever the area still holds goes directly under
    // TASKS.
    if (!written && taskContent)
        taskContent->Save(*out);
}

// ---- what the quest asks of hidden-object scenes ----

std::string CurrentHogTask(IQuest& quest)
{
    CHogView* view = CurrentHogView(quest);
    return view ? view->GetValue("curTask") : std::string();
}

// Does nothing when the current view is not a hidden-object scene.
void AddHogTask(IQuest& quest, const std::string& task)
{
    if (CHogView* view = CurrentHogView(quest))
        view->SetTask(task);
}


