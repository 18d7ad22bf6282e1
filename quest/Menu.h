#pragma once
#include <string>

#include "quest/CQuest.h"

// The main-menu scene.
class Menu : public CQuest {
    QM_CLASS(Menu, CQuest)
public:
    Menu();
    // Loads the quest description of that name with its script and views.
    bool Load(const std::string& questName) override;
};
