#pragma once
#include <string>

#include "ui/dialogs/TDialog.h"

// The options dialog, opened from the main menu and the in-game menu: "ok"
// closes it, the credits button opens the credits. Shown in a menu fader.
// Stand-in until the options issue brings its sliders and check boxes.
class COptions : public TFadedDialog {
    QM_CLASS(COptions, TFadedDialog)
public:
    explicit COptions(TDialogFader* fader);

    // Enter is "ok" and Escape closes, while the options' fader is on top.
    bool OnKey(int key) override;
    void OnCommand(const std::string& name) override;
};
