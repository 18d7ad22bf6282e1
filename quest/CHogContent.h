#pragma once
#include <memory>
#include <string>

#include "quest/CStaticPanel.h"
#include "ui/IQuest.h"

// The task area of a hidden-object view: HEAP and TEXT tasks in slots, which
// the view feeds from its current task group and the panel draws while the
// view is open. Owned by the hidden-object view, which sees it as its IHogTasks.
class CHogContent : public CStaticPanel, public IHogTasks {
    QM_CLASS(CHogContent, CStaticPanel)
public:
    // owner: the quest's hidden-object panel (may be null: nothing is asked of it then).
    explicit CHogContent(IPanel* owner);
    ~CHogContent() override;

    // "HEAP": a CHiddenTask at the area's centre; "TEXT": a CTextTask placed
    // after the slots already there; anything else: null.
    std::unique_ptr<IPanelTask> CreateTask(TXmlNode& element) override;

    // ---- the view's side ----
    bool AddTask(TXmlNode& element) override { return CStaticPanel::AddTask(element); }
    bool HasTasks() const override { return CStaticPanel::HasTasks(); }
    void Save(TXmlNode& node) override { CStaticPanel::Save(node); }
    void SetRect(int left, int top, int right, int bottom) override { CStaticPanel::SetRect(left, top, right, bottom); }
    // The quest's hidden-object panel, null when its owner's quest has none.
    TWindow* ShowOnPanel() override;
    void LeavePanel(TWindow* panel) override;

    // item is "collect_" + the item's id. With a task name, the slot task of
    // that name answers; with none, every slot task counts it and the answers
    // are dropped. "" when no task was asked.
    std::string Collect(const std::string& taskName, const std::string& item);
    // The point (area coordinates) that an item of that name flies to: the
    // counter of a HEAP task, the centre of a TEXT task's label; false when
    // no slot task answers to the name.
    bool GetTaskPoint(const std::string& itemName, TVec2& out);
};
