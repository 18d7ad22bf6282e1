#include "quest/Menu.h"

#include "ui/menus/TMainMenu.h"

Menu::Menu() : CQuest(SBaseScene())
{
    SetName("menu");
    mainMenu = new TMainMenu();
    AddChild(mainMenu);
}

void Menu::Load(const std::string& questName)
{
    SetName(questName);
    mainMenu->BringToFront();
}

void Menu::Draw()
{
    CQuest::Draw();
    DrawMainMenu();
}

void Menu::DrawMainMenu() { mainMenu->animator.Render(); }
