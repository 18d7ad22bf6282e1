#pragma once
#include <string>

#include "quest/CQuestPanel.h"

class CActivePanel;
class CHogContent;

// The quest's panel in hidden-object scenes: the list of things to find (the
// task area of the open hidden-object view, which it draws and updates but
// does not own) and, at its right end, a tool area of inventory places for
// items the scene's script hands out. It stays at the bottom of the canvas
// (no automatic hiding). It answers to the inventory panel's class: callers
// tell the two apart by the quest's own pointers. The quest owns it; it owns
// its tool area.
class CHiddenPanel : public CQuestPanel {
public:
    explicit CHiddenPanel(CQuest* quest);
    ~CHiddenPanel() override;

    // The picture and the tool area (unclipped), then the task area.
    void Draw() override;
    // Slides and the layout (centred, docked at the bottom; the tool area
    // stays where it is), then the task area.
    void Update(float dt) override;

    // The entity of that name gets a place in the tool area and goes into
    // it; an item of the inventory strip stays the strip's and shows in its
    // tool place too. Nothing for a name that is no CEntity.
    void AddHogTool(const std::string& name);
    // Every task of the attached task area counts "collect_" + name.
    void Collect(const std::string& name);
    // The canvas point of the task that collects name; false without a task
    // area or a task answering to the name.
    bool GetTaskPoint(const std::string& name, TVec2& out);

    // Set by the hidden-object view when it opens, null when it closes.
    void SetTaskContent(CHogContent* content) { taskContent = content; }
    CHogContent* GetTaskContent() const { return taskContent; }
    CActivePanel* GetToolArea() const { return GetStrip(); }

private:
    // The picture "back" of "dialogs/panel/" (made from its layer when the
    // slide file does not bring one); false when there is none.
    bool FindBack(int& w, int& h);

    CHogContent* taskContent = nullptr;
};
