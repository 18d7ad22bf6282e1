/*
 * Keeps a plain list of hidden-object tasks and tracks their progress. CreateTask turns elements
 * into records, Collect advances them through CollectInto, and HasTasks, Save and GetTaskPoint
 * read the same list. A completed record stays in the vector and is passed over by HasTasks and
 * Save, so the index of a task, which sets its row on screen, does not shift.
 */
#include "views/CHogTasks.h"

#include <algorithm>
#include <cmath>

#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/StringUtil.h"

namespace {
std::unique_ptr<IHogTasks> MakeTaskList(CQuest*) { return std::make_unique<CHogTaskList>(); }

int ReadCount(TXmlNode& element, const char* name)
{
    // The fraction is cut toward zero: "3.9" counts as 3.
    return static_cast<int>(std::trunc(StringToFloat(element.GetAttribute(name))));
}

const std::string kCollectPrefix = "collect_";
} // namespace

THogTasksMaker HogTasksMaker = MakeTaskList;
IHogTasks* HogPanelTasks = nullptr;

void CHogTaskList::CreateTask(TXmlNode& element)
{
    STask task;
    task.tag = element.GetName();
    if (task.tag == "HEAP") {
        task.name = element.GetAttribute("name");
        task.count = ReadCount(element, "count");
        task.found = ReadCount(element, "cur");
    } else if (task.tag == "TEXT") {
        task.name = element.GetAttribute("id");
        TXmlNode* child = nullptr;
        element.RestartChildren();
        while (element.NextChild(&child))
            if (child->IsName("TARGET"))
                task.targets.push_back(child->GetAttribute("id"));
        // The "entity" id becomes one more target, so Save can write it as an ordinary TARGET
        // child and a reload waits for the same ids.
        if (!element.GetAttribute("entity").empty())
            task.targets.push_back(element.GetAttribute("entity"));
    } else {
        return;
    }
    tasks.push_back(std::move(task));
}

bool CHogTaskList::HasTasks()
{
    return std::any_of(tasks.begin(), tasks.end(), [](const STask& t) { return !t.Complete(); });
}

void CHogTaskList::Save(TXmlNode& element)
{
    for (const STask& task : tasks) {
        if (task.Complete())
            continue;
        TXmlNode* out = element.AddChild(task.tag);
        if (task.tag == "HEAP") {
            out->AddAttribute("name", task.name);
            out->AddAttribute("count", std::to_string(task.count));
            out->AddAttribute("cur", std::to_string(task.found));
        } else {
            out->AddAttribute("id", task.name);
            for (const std::string& target : task.targets)
                out->AddChild("TARGET")->AddAttribute("id", target);
        }
    }
}

std::string CHogTaskList::CollectInto(STask& task, const std::string& item)
{
    // An empty answer means the item was not taken; "false" means it counted but the task goes on,
    // "true" that it completed the task.
    if (item.rfind(kCollectPrefix, 0) != 0 || task.Complete())
        return std::string();
    if (task.tag == "HEAP") {
        ++task.found;
        LogEvent("event", "hog task %s %d/%d", task.name.c_str(), task.found, task.count);
    } else {
        auto it = std::find(task.targets.begin(), task.targets.end(), item.substr(kCollectPrefix.size()));
        if (it == task.targets.end())
            return std::string();
        // Erases one occurrence only: an id listed twice has to be collected twice.
        task.targets.erase(it);
        ++task.found;
        LogEvent("event", "hog task %s %zu left", task.name.c_str(), task.targets.size());
    }
    return task.Complete() ? "true" : "false";
}

std::string CHogTaskList::Collect(const std::string& taskName, const std::string& item)
{
    if (taskName.empty()) {
        for (STask& task : tasks)
            CollectInto(task, item);
        return std::string();
    }
    // The first task of that name answers, even with an empty string; later ones with the same
    // name are not asked.
    for (STask& task : tasks)
        if (task.name == taskName)
            return CollectInto(task, item);
    return std::string();
}

bool CHogTaskList::GetTaskPoint(const std::string& itemId, TVec2& out)
{
    for (size_t i = 0; i < tasks.size(); ++i) {
        const STask& task = tasks[i];
        // itemId comes without the "collect_" prefix here. A HEAP task matches whatever the id, so
        // TEXT tasks listed after it are not reached.
        const bool matches = task.tag == "HEAP" ||
                             std::find(task.targets.begin(), task.targets.end(), itemId) != task.targets.end();
        if (!matches)
            continue;
        // With the area 150, 25, 500, 112 a HEAP task gives (325, 68), and a TEXT task at index 2
        // gives (150, 87): 25 + 2 * 25 + 12.
        if (task.tag == "HEAP")
            out = TVec2(static_cast<float>(rect.left + (rect.right - rect.left) / 2),
                        static_cast<float>(rect.top + (rect.bottom - rect.top) / 2));
        else
            out = TVec2(static_cast<float>(rect.left), static_cast<float>(rect.top + 25 * static_cast<int>(i) + 12));
        return true;
    }
    return false;
}
