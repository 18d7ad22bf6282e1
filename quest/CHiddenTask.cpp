/*
 * Runs one counted task: the constructor reads goal and progress from XML, Collect raises the
 * progress, and Update hides the task once the goal is met. ShowCounter must follow any change of
 * either number, or the label goes stale.
 */
#include "quest/CHiddenTask.h"

#include "animation/CAnimator.h"
#include "engine/data/TStringTable.h"
#include "engine/data/TXmlNode.h"
#include "engine/text/CText.h"
#include "engine/util/EventLog.h"
#include "engine/util/StringUtil.h"

namespace {
constexpr float kWidth = 400, kHeight = 50;

void SetModelText(CAnimator& animator, const char* model, const std::string& text)
{
    if (auto* t = SafeCast<CText>(animator.GetModel(model)))
        t->SetText(text);
}
} // namespace

CHiddenTask::CHiddenTask(TXmlNode& heap) : IVisualTask(heap)
{
    animator = std::make_unique<CAnimator>();
    animator->Load("effects/hog_task.xml", false);
    found = TaskNumber(heap, "cur", kCountRange);
    kindTag = "HEAP";
    taskName = heap.GetAttribute("name");
    count = TaskNumber(heap, "count", kCountRange);
    SetModelText(*animator, "text", GetString(taskName));
    ShowCounter();
    width = kWidth;
    height = kHeight;
}

void CHiddenTask::ShowCounter() { SetModelText(*animator, "counter", IntToString(found) + "/" + IntToString(count)); }

void CHiddenTask::Update(float dt)
{
    IVisualTask::Update(dt);
    // Tested here rather than in Collect, so a task restored with its count already reached hides
    // too, as does one with count 0.
    if (found >= count && !hidden)
        Hide();
}

void CHiddenTask::Save(TXmlNode& node)
{
    node.AddAttribute("name", taskName);
    node.AddAttribute("count", IntToString(count));
    node.AddAttribute("cur", IntToString(found));
}

// Nothing is left to read: the constructor takes the attributes that Save writes.
void CHiddenTask::Load(TXmlNode&) {}

std::string CHiddenTask::Collect(const std::string& item)
{
    if (item.find("collect") == std::string::npos)
        return std::string();
    // A saved "cur" can be anything: the count stops at the largest int.
    if (found < 2147483647)
        ++found;
    ShowCounter();
    LogEvent("event", "hog task %s %d/%d", taskName.c_str(), found, count);
    // With count 3 and found 2 before the call, the label shows "3/3" and the answer is "true".
    return found < count ? "false" : "true";
}
