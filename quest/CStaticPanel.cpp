/*
 * Runs a row of task slots fed from a waiting queue. Load fills both through CreateTask, which
 * returns null here, so tasks come only from an override in a derived class. Update drives the
 * slot tasks and, through RefillSlot, swaps a finished one for the front of the reserve. A slot
 * that finds the reserve empty stays in the vector as null, so later slots keep their index and
 * every walk tests the pointer first.
 */
#include "quest/CStaticPanel.h"

#include <algorithm>

#include "engine/data/TXmlNode.h"
#include "quest/IPanel.h"
#include "quest/IVisualTask.h"
#include "scene/entities/CEntity.h"

namespace {
// The refilled task catches up with the slot it enters: two steps of 0.1 s.
constexpr float kRefillStep = 0.1f;
} // namespace

CStaticPanel::CStaticPanel(IPanel* panel) { owner = panel; }

CStaticPanel::~CStaticPanel() = default;

std::unique_ptr<CEntity> CStaticPanel::TakeFromPlace(const CEntity*) { return nullptr; }

bool CStaticPanel::HasPlaceFor(CEntity* entity) { return entity && FindPlace(entity->GetId()); }

std::unique_ptr<IPanelTask> CStaticPanel::CreateTask(TXmlNode&) { return nullptr; }

bool CStaticPanel::AddTask(TXmlNode& element)
{
    // A null task adds no slot, so elements that CreateTask does not know leave no gap in the row.
    std::unique_ptr<IPanelTask> task = CreateTask(element);
    if (!task)
        return false;
    slots.push_back(std::move(task));
    return true;
}

void CStaticPanel::ClearTasks()
{
    slots.clear();
    reserve.clear();
}

void CStaticPanel::Load(TXmlNode& node)
{
    // Loading replaces what was there: without this, a second Load would append to the old slots
    // and reserve.
    ClearTasks();
    TXmlNode* child = nullptr;
    node.RestartChildren();
    while (node.NextChild(&child)) {
        if (!child->IsName("CASH")) {
            AddTask(*child);
            continue;
        }
        TXmlNode* waiting = nullptr;
        child->RestartChildren();
        while (child->NextChild(&waiting))
            if (std::unique_ptr<IPanelTask> task = CreateTask(*waiting))
                reserve.push_back(std::move(task));
    }
}

void CStaticPanel::Save(TXmlNode& node)
{
    for (const auto& task : slots)
        if (task && task->IsActive())
            if (TXmlNode* child = node.AddChild(task->GetKindTag()))
                task->Save(*child);
}

bool CStaticPanel::RemoveItem(const std::string& name, std::unique_ptr<CEntity>*)
{
    IPanelTask* task = FindTaskByName(name);
    if (!task)
        return false;
    if (!reserve.empty())
        task->Hide();
    return true;
}

bool CStaticPanel::OnMouseDown(int x, int y)
{
    // One press or release is taken between two updates; the lock also turns away a release that
    // comes before the next Update.
    if (clickLock || (owner && !owner->AllowClick(x, y)))
        return false;
    for (const auto& task : slots)
        if (task && task->OnMouseDown(x, y)) {
            clickLock = true;
            return true;
        }
    return false;
}

bool CStaticPanel::OnMouseUp(int x, int y)
{
    if (clickLock)
        return false;
    for (const auto& task : slots)
        if (task && task->OnMouseUp(x, y)) {
            clickLock = true;
            break;
        }
    // True even when no task took the release; only a locked panel answers false.
    return true;
}

bool CStaticPanel::OnMouseMove(int x, int y)
{
    for (const auto& task : slots)
        if (task)
            task->OnMouseMove(x, y);
    lastMouse = TPoint(x, y);
    return true;
}

void CStaticPanel::Draw()
{
    for (const auto& task : slots)
        if (task)
            task->Draw();
}

void CStaticPanel::Update(float dt)
{
    for (size_t i = 0; i < slots.size(); ++i) {
        IPanelTask* task = slots[i].get();
        if (!task)
            continue;
        task->Update(dt);
        auto* visual = SafeCast<IVisualTask>(task);
        // RefillSlot below may delete the task, so nothing may use this pointer after that call.
        if (visual && !visual->WasShown())
            task->Show();
        // A refilled slot ends the walk: the new task starts next frame.
        if (!task->IsActive() && !task->IsAnimating() && RefillSlot(i))
            break;
    }
    clickLock = false;
}

// The caller must pass a slot that holds a task. With refill off, the finished task stays where it
// is.
bool CStaticPanel::RefillSlot(size_t slot)
{
    if (!refill)
        return false;
    // Read before the reset, which deletes the task that knows the position.
    const TPoint at = slots[slot]->GetPosition();
    slots[slot].reset();
    if (reserve.empty())
        return false;
    slots[slot] = std::move(reserve.front());
    reserve.pop_front();
    slots[slot]->SetPos(at.x, at.y);
    slots[slot]->Update(kRefillStep);
    slots[slot]->Update(kRefillStep);
    return true;
}

IPanelTask* CStaticPanel::FindPlace(const std::string& name)
{
    for (const auto& task : slots)
        if (task && SafeCast<IVisualTask>(task.get()) && task->Matches(name))
            return task.get();
    return nullptr;
}

bool CStaticPanel::HasTasks() const
{
    return std::any_of(slots.begin(), slots.end(), [](const auto& task) { return task != nullptr; });
}

// Walks from the back past empty slots. A last task at x 100 with width 50 gives x 150 and the
// same y; with no task, an area from top 500 to bottom 600 and height 40 give y 500 + 50 - 20 =
// 530.
TPoint CStaticPanel::NextSlotPos(int height) const
{
    for (auto it = slots.rbegin(); it != slots.rend(); ++it)
        if (*it) {
            const TPoint p = (*it)->GetPosition();
            return TPoint(p.x + TruncToInt((*it)->GetSize().x), p.y);
        }
    return TPoint(rect.left, rect.top + (rect.bottom - rect.top) / 2 - height / 2);
}

void CStaticPanel::PromoteFromReserve(const std::string& name)
{
    auto it = std::find_if(reserve.begin(), reserve.end(),
                           [&](const auto& task) { return task->GetName() == name; });
    if (it == reserve.end())
        return;
    std::unique_ptr<IPanelTask> task = std::move(*it);
    reserve.erase(it);
    // Must come before the push_back, or the walk would find this task itself as the last one.
    const TPoint at = NextSlotPos(TruncToInt(task->GetSize().y));
    task->SetPos(at.x, at.y);
    task->Show();
    slots.push_back(std::move(task));
}

IPanelTask* CStaticPanel::FindTaskByName(const std::string& name) const
{
    for (const auto& task : slots)
        if (task && task->GetName() == name)
            return task.get();
    return nullptr;
}
