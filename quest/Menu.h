#pragma once
#include <string>
#include <vector>

#include "quest/CQuest.h"

class TMainMenu;

// The main-menu scene: a light game scene that loads the menu quest (its
// animated background views and their scripts) and carries the main-menu
// dialog as a child window, drawn by the menu view's "SHADOW" entity at that
// layer's depth. It has no HUD bar, no panels and no progress of its own, and
// never becomes CurrentQuest.
class Menu : public CQuest {
    QM_CLASS(Menu, CQuest)
public:
    // The asset map, the event manager and the main-menu dialog as child.
    Menu();
    // Loads "quests/quest_<name>/<name>.xml" (callers pass "menu"): its
    // SCRIPT and VIEW elements, then the group of the view "menu"; the first
    // loaded view becomes current. A missing file leaves the dialog alone on
    // an empty scene, with one line on standard error.
    void Load(const std::string& questName) override;
    // The picture folders the scene shows first with that quest: the dialog's
    // and the view "menu"'s.
    static std::vector<std::string> FirstFolders(const std::string& questName);
    // The scene, and the dialog itself while no view draws it at a shadow.
    void Draw() override;
    // Always null: the menu has no panel.
    TWindow* GetCurrentPanel() override { return nullptr; }
    // "credits" opens the credits, "clear" wipes the current player's data;
    // other events (an item received, a film) are not the menu's.
    void OnEvent(const TQuestEvent& event) override;

    bool IsMenuScene() const override { return true; }
    // Renders the main-menu dialog's animator (the shadow entity's draw).
    void DrawMainMenu() override;
    // The dialog's command "author", as the "credits" event sends it.
    void SendAuthorCommand();
    TMainMenu* GetMainMenu() const { return mainMenu; }

private:
    // Whether the current view has a "SHADOW" entity, which draws the dialog.
    bool ViewDrawsMainMenu() const;

    TMainMenu* mainMenu = nullptr;  // owned as a child window
};
