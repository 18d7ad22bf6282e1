#pragma once
#include <string>

#include "quest/IVisualTask.h"

// A HEAP task: a localised name and a counter "found/count"; it counts every
// collected item, whatever its name, and hides itself once the count is
// reached. It answers to every item name, so found items fly to its counter.
class CHiddenTask : public IVisualTask {
    QM_CLASS(CHiddenTask, IVisualTask)
public:
    // "name" (string-table key and task name), "count", "cur" (found already).
    explicit CHiddenTask(TXmlNode& heap);

    // The animator; a reached count starts the hiding.
    void Update(float dt) override;
    // "name", "count" and "cur".
    void Save(TXmlNode& node) override;
    void Load(TXmlNode& node) override;
    // "" for a text without "collect"; else the count goes up and the answer
    // is "true" once it is reached, "false" before.
    std::string Collect(const std::string& item) override;
    bool Matches(const std::string&) override { return true; }

    int GetCount() const { return count; }
    int GetFound() const { return found; }
    const std::string& GetTaskName() const { return taskName; }

private:
    void ShowCounter();

    int count = 0;
    int found = 0;
    std::string taskName;
};
