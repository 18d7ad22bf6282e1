#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/util/TMath.h"

class CQuest;
class TXmlNode;

// The task area of a hidden-object scene as the hidden-object view uses it:
// it is fed the HEAP and TEXT elements of the current task, counts the items
// the quest collects, says whether tasks remain, gives the point a found item
// flies to and writes what is left of its tasks. The quest's hidden-object
// panel supplies the real one through HogTasksMaker; CHogTaskList stands in
// until then.
class IHogTasks {
public:
    virtual ~IHogTasks() = default;
    virtual void CreateTask(TXmlNode& element) = 0;
    // True while a task is not complete.
    virtual bool HasTasks() = 0;
    virtual void SetRect(int left, int top, int right, int bottom) = 0;
    // Writes the tasks not yet complete as children of element.
    virtual void Save(TXmlNode& element) = 0;
    // item is "collect_" + the item's id. An empty task name offers it to
    // every task (the answers are dropped); else the task of that name answers.
    virtual std::string Collect(const std::string& taskName, const std::string& item) = 0;
    // The canvas point of the task that collects the item; false when no task does.
    virtual bool GetTaskPoint(const std::string& itemId, TVec2& out) = 0;
    virtual void Update(float dt) = 0;
    virtual void Draw() = 0;
};

// Makes the task area of a hidden-object view (the quest's hidden-object
// panel installs its own maker; the default makes a CHogTaskList).
using THogTasksMaker = std::unique_ptr<IHogTasks> (*)(CQuest* quest);
extern THogTasksMaker HogTasksMaker;
// The task area attached to the hidden-object panel: set by the open
// hidden-object view, cleared when it closes. The quest counts collected
// items and finds flight targets through it.
extern IHogTasks* HogPanelTasks;

// The small task area that stands in for the hidden-object panel's: a HEAP
// task counts every collected item up to its "count" (from "cur"), a TEXT
// task waits for the ids of its TARGET children (and its "entity"); a
// complete task leaves at once. Every HEAP task points to the centre of the
// area, a TEXT task to the area's left edge, one row per task.
class CHogTaskList : public IHogTasks {
public:
    struct STask {
        std::string tag;   // "HEAP" or "TEXT"
        std::string name;  // HEAP "name", TEXT "id"
        int count = 0;     // HEAP: items to find
        int found = 0;
        std::vector<std::string> targets;  // TEXT: ids still missing
        bool Complete() const { return tag == "HEAP" ? found >= count : targets.empty(); }
    };

    void CreateTask(TXmlNode& element) override;
    bool HasTasks() override;
    void SetRect(int left, int top, int right, int bottom) override { rect = TRect(left, top, right, bottom); }
    void Save(TXmlNode& element) override;
    std::string Collect(const std::string& taskName, const std::string& item) override;
    bool GetTaskPoint(const std::string& itemId, TVec2& out) override;
    void Update(float) override {}
    void Draw() override {}

    const std::vector<STask>& GetTasks() const { return tasks; }
    const TRect& GetRect() const { return rect; }

private:
    std::string CollectInto(STask& task, const std::string& item);

    std::vector<STask> tasks;
    TRect rect;
};
