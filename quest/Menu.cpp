#include "quest/Menu.h"

Menu::Menu() { SetName("menu"); }

bool Menu::Load(const std::string& questName)
{
    SetName(questName);
    return true;
}
