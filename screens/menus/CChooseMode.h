#pragma once
#include <memory>
#include <string>

#include "engine/util/TSafePointer.h"
#include "ui/dialogs/TDialog.h"

class CCheckBox;
class TMainMenu;

// The game-mode choice asked once per player before the first game: "relax"
// (preselected) or "expert", chosen with the two buttons over a pair of tick
// boxes that show it, stored on "ok" as "game_mode_" + player in the section
// "default"; the main menu then starts the game. Shown in a menu fader, which
// owns it.
class CChooseMode : public TFadedDialog {
    QM_CLASS(CChooseMode, TFadedDialog)
public:
    CChooseMode(TDialogFader* fader, TMainMenu* mainMenu);
    // With a mode stored, the main menu plays at its next update.
    ~CChooseMode() override;

    void Draw() override;
    void Update(float dt) override;
    // Enter is "ok", Escape "cancel"; only while its fader is on top.
    bool OnKey(int key) override;
    void OnCommand(const std::string& name) override;

    bool IsRelaxChosen() const;
    CCheckBox& GetRelaxBox() { return *relaxBox; }
    CCheckBox& GetExpertBox() { return *expertBox; }

private:
    // The buttons show the pointer's hover again after a choice.
    void RefreshHover();

    // Ticks one box and clears the other.
    void Choose(bool relax);

    TSafePointer<TWindow*> menu;  // the main menu that asked; null once it is gone
    // They only show the choice: no mouse event reaches them (the buttons lie over them).
    std::unique_ptr<CCheckBox> relaxBox;
    std::unique_ptr<CCheckBox> expertBox;
};
