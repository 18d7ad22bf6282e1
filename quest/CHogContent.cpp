#include "quest/CHogContent.h"

#include "animation/CAnimator.h"
#include "engine/data/TXmlNode.h"
#include "quest/CHiddenPanel.h"
#include "quest/CHiddenTask.h"
#include "quest/CQuest.h"
#include "quest/CTextTask.h"

CHogContent::CHogContent(IPanel* panel) : CStaticPanel(panel) {}

CHogContent::~CHogContent() = default;

TWindow* CHogContent::ShowOnPanel()
{
    // The hidden-object panel the scene has when the view opens.
    CQuest* quest = owner ? owner->GetQuest() : nullptr;
    CHiddenPanel* panel = quest ? quest->GetHiddenPanel() : nullptr;
    if (panel)
        panel->SetTaskContent(this);
    return panel;
}

void CHogContent::LeavePanel(TWindow* window)
{
    // Only ever the window ShowOnPanel answered: the hidden-object panel.
    auto* panel = static_cast<CHiddenPanel*>(window);
    if (panel && panel->GetTaskContent() == this)
        panel->SetTaskContent(nullptr);
}

std::unique_ptr<IPanelTask> CHogContent::CreateTask(TXmlNode& element)
{
    // Only made here: the caller (AddTask or Load) puts the task into a slot or
    // the reserve, so a task is never held twice.
    if (element.IsName("HEAP")) {
        auto task = std::make_unique<CHiddenTask>(element);
        task->SetPos(rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2);
        return task;
    }
    if (element.IsName("TEXT"))
        return std::make_unique<CTextTask>(element, this);
    return nullptr;
}

std::string CHogContent::Collect(const std::string& taskName, const std::string& item)
{
    // By index: a task's OnCheck may start another task, which adds slots.
    if (!taskName.empty()) {
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i] && slots[i]->GetName() == taskName)
                return slots[i]->Collect(item);
        return std::string();
    }
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i])
            slots[i]->Collect(item);
    return std::string();
}

bool CHogContent::GetTaskPoint(const std::string& itemName, TVec2& out)
{
    for (const auto& task : slots) {
        if (!task || !task->Matches(itemName) || !task->GetAnimator())
            continue;
        CAnimator& animator = *task->GetAnimator();
        if (SafeCast<CHiddenTask>(task.get())) {
            out = animator.GetVector("counter.pos");
        } else {
            const TVec2 g = animator.GetVector("text.gab"), r = animator.GetVector("text.real");
            const TVec2 p = animator.GetVector("text.pos");
            out = TVec2(p.x - g.x / 2 + r.x / 2, p.y - g.y / 2 + r.y / 2);
        }
        return true;
    }
    return false;
}
