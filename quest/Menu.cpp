#include "quest/Menu.h"

Menu::Menu() : CQuest(SBaseScene()) { SetName("menu"); }

bool Menu::Load(const std::string& questName)
{
    SetName(questName);
    return true;
}
