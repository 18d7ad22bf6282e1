#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "quest/ICollectPanel.h"

// A collect area of fixed task slots (the hidden-object panel's task list):
// each slot holds a task or is empty once its task completed; completed
// tasks are replaced from a reserve while there is one. It takes no items:
// tasks only count what the quest collects. Owned by whoever made it (the
// hidden-object view for its task area); it owns its tasks.
class CStaticPanel : public ICollectPanel {
    QM_CLASS(CStaticPanel, ICollectPanel)
public:
    explicit CStaticPanel(IPanel* owner);
    // Deletes the slot and reserve tasks.
    ~CStaticPanel() override;

    float GetItemScale(CEntity*) override { return 0; }
    TPoint GetItemPos(CEntity*) override { return TPoint(); }
    // A slot task answers to the entity's id.
    bool HasPlaceFor(CEntity* entity) override;
    // Nothing leaves a task.
    std::unique_ptr<CEntity> TakeFromPlace(const CEntity*) override;
    bool ReturnToPlace(std::unique_ptr<CEntity>&) override { return false; }
    CEntity* GetItem(const std::string&) override { return nullptr; }
    // The slot task of that name hides (to be replaced from the reserve) while
    // the reserve has a task; true whenever the task exists.
    bool RemoveItem(const std::string& name, std::unique_ptr<CEntity>* forgotten) override;
    bool AddItem(CEntity*) override { return true; }
    // The tasks of the element's children become the slots, those inside "CASH" the reserve.
    void Load(TXmlNode& node) override;
    // One child per task not yet complete, named by its kind ("HEAP", "TEXT").
    void Save(TXmlNode& node) override;
    bool OnMouseDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    bool OnMouseUp(int x, int y) override;
    void Draw() override;
    // Shows new tasks; a completed task whose "hide" has ended leaves its slot.
    void Update(float dt) override;
    // The first slot task that answers to name.
    IPanelTask* FindPlace(const std::string& name) override;
    void GetItemNames(std::vector<std::string>&) override {}

    // The task an element describes, not yet in a slot; null for an element
    // that is no task of this area.
    virtual std::unique_ptr<IPanelTask> CreateTask(TXmlNode& element);
    // CreateTask, and the task goes into the next slot; false when no task was made.
    bool AddTask(TXmlNode& element);

    // True while any slot holds a task.
    bool HasTasks() const;
    // Where the next slot goes for a task of that height: after the last slot
    // task, else at the area's left, centred on its height.
    TPoint NextSlotPos(int height) const;
    // The reserve task of that name takes the next slot and shows.
    void PromoteFromReserve(const std::string& name);
    IPanelTask* FindTaskByName(const std::string& name) const;
    void SetRefill(bool on) { refill = on; }
    const std::vector<std::unique_ptr<IPanelTask>>& GetSlots() const { return slots; }
    const std::deque<std::unique_ptr<IPanelTask>>& GetReserve() const { return reserve; }

protected:
    void ClearTasks();
    // A completed task leaves the slot; the first reserve task takes its place
    // (true) or the slot stays empty (false).
    bool RefillSlot(size_t slot);

    std::vector<std::unique_ptr<IPanelTask>> slots;
    std::deque<std::unique_ptr<IPanelTask>> reserve;
    // Set when a task took a press or release; cleared by every update.
    bool clickLock = false;
    bool refill = true;
};
