/*
 * Hands the credits dialog to its fader and turns "ok" into a close request, which the fader's
 * next Update carries out.
 */
#include "ui/menus/CCredits.h"

#include "ui/dialogs/TWindowFader.h"

CCredits::CCredits(TDialogFader* fader) : TFadedDialog(fader, "dialogs/credits/")
{
    if (fader)
        fader->AddPending(this);
    AddButton("ok", "_ok", "def");
}

void CCredits::OnCommand(const std::string& name)
{
    if (name == "ok" && fader)
        fader->RequestClose();
}
