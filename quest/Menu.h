#pragma once
#include <string>

#include "quest/CQuest.h"

class TMainMenu;

// The main-menu scene: a light game scene that carries the main-menu dialog as
// its child window. It never becomes CurrentQuest and saves nothing.
// Stand-in until the menu quest's views come: the scene draws the dialog
// itself, where the menu view will draw it at its "SHADOW" layer.
class Menu : public CQuest {
    QM_CLASS(Menu, CQuest)
public:
    // Creates the main-menu dialog as the scene's child.
    Menu();
    // Loads the menu quest of that name ("menu"); for now the name only.
    void Load(const std::string& questName) override;
    void Draw() override;

    // Renders the main-menu dialog's animator.
    void DrawMainMenu();
    TMainMenu* GetMainMenu() const { return mainMenu; }

private:
    TMainMenu* mainMenu = nullptr;  // owned as a child window
};
