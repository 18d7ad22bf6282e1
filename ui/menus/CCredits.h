#pragma once
#include <string>

#include "ui/dialogs/TDialog.h"

// The credits, opened from the options and by the main menu's "author"
// command; "ok" closes them. Shown in a menu fader.
// Stand-in until the credits issue brings the scrolling lines of "credits.txt".
class CCredits : public TFadedDialog {
    QM_CLASS(CCredits, TFadedDialog)
public:
    explicit CCredits(TDialogFader* fader);

    void OnCommand(const std::string& name) override;
};
