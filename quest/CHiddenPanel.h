#pragma once
#include <string>

#include "quest/IPanel.h"

class CActivePanel;
class CHogContent;

// The quest's panel in hidden-object scenes: the list of things to find (the
// task area of the open hidden-object view, which it draws and updates but
// does not own) and, at its right end, a tool area of inventory places for
// items the scene's script hands out. It stays at the bottom of the canvas
// (no automatic hiding). The quest owns it; it owns its tool area.
class CHiddenPanel : public IPanel {
    QM_CLASS(CHiddenPanel, IPanel)
public:
    explicit CHiddenPanel(CQuest* quest);
    ~CHiddenPanel() override;

    // The picture and the tool area, then the task area.
    void Draw() override;
    // Slides, the tool area and the layout (centred, docked at the bottom),
    // then the task area.
    void Update(float dt) override;
    void Notify(const std::string&) override {}

    // The entity of that name gets a place in the tool area and goes into it
    // (out of its view); nothing for a name that is no CEntity.
    void AddHogTool(const std::string& name);
    // Every task of the attached task area counts "collect_" + name.
    void Collect(const std::string& name);
    // The canvas point of the task that collects name; false without a task
    // area or a task answering to the name.
    bool GetTaskPoint(const std::string& name, TVec2& out);

    // Set by the hidden-object view when it opens, null when it closes.
    void SetTaskContent(CHogContent* content) { taskContent = content; }
    CHogContent* GetTaskContent() const { return taskContent; }
    CActivePanel* GetToolArea() const;
    // Where the panel stands when shown (its top-left).
    TPoint GetShownPos() const { return shownPos; }

private:
    // The picture "back" of "dialogs/panel/" (made from its layer when the
    // slide file does not bring one); false when there is none.
    bool FindBack(int& w, int& h);
    void Layout();

    CHogContent* taskContent = nullptr;
    TPoint shownPos;
    // The canvas size the layout was made for.
    TPoint laidOutSize;
    bool laidOut = false;
};
