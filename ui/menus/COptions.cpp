/*
 * Builds the options dialog, hands it to its fader and routes keys and button names to closing or
 * to the credits.
 */
#include "ui/menus/COptions.h"

#include "ui/menus/CCredits.h"
#include "ui/menus/MenuFader.h"

COptions::COptions(TDialogFader* fader) : TFadedDialog(fader, "dialogs/options/")
{
    AddButton("ok", "_ok", "def");
    // The button on the "_cancel" sprite opens the credits.
    AddButton("author", "_cancel", "def");
    SetText("_$caption", "options", false, false, "buttons_jacob");
    if (fader)
        fader->AddPending(this);
}

bool COptions::OnKey(int key)
{
    OkOrCloseOnKey(*this, key);
    return true;
}

void COptions::OnCommand(const std::string& name)
{
    // Every name but "author" closes the dialog, "ok" included; the credits open without closing
    // it.
    if (name == "author")
        OpenInMenuFader<CCredits>();
    else if (fader)
        fader->RequestClose();
}
