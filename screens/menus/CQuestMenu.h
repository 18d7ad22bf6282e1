#pragma once
#include <string>

#include "ui/dialogs/TDialog.h"

// The in-game menu, opened by the game scene's "menu" command: resume, options,
// back to the main menu (the game scene saves the progress as it goes) and
// quit. Shown in a menu fader, which owns it.
class CQuestMenu : public TFadedDialog {
    QM_CLASS(CQuestMenu, TFadedDialog)
public:
    explicit CQuestMenu(TDialogFader* fader);

    // Escape resumes the game (in the game it opens this menu); only while
    // its fader is on top. No key passes below the menu.
    bool OnKey(int key) override;
    void OnCommand(const std::string& name) override;

private:
    // Replaces the game scene by a new main-menu scene.
    void LeaveToMainMenu();
};
