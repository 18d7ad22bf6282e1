#pragma once
#include <string>

#include "engine/util/TSafePointer.h"
#include "ui/dialogs/TDialog.h"

class TMainMenu;

// The game-mode choice asked once per player before the first game: "relax"
// (preselected) or "expert", stored on "ok" as "game_mode_" + player in the
// section "default"; the main menu then starts the game. Shown in a menu
// fader, which owns it.
// Stand-in until the options issue: the choice is held here; the two check
// boxes that show it come with the check-box control.
class CChooseMode : public TFadedDialog {
    QM_CLASS(CChooseMode, TFadedDialog)
public:
    CChooseMode(TDialogFader* fader, TMainMenu* mainMenu);
    // With a mode stored, the main menu plays at its next update.
    ~CChooseMode() override;

    void OnCommand(const std::string& name) override;

    bool IsRelaxChosen() const { return relax; }

private:
    // The buttons show the pointer's hover again after a choice.
    void RefreshHover();

    TSafePointer<TWindow*> menu;  // the main menu that asked; null once it is gone
    bool relax = true;
};
