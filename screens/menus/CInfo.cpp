/*
 * Fills a one-button message from a string-table key and queues itself with its fader while it is
 * built; without a fader the message still exists, but "ok" does nothing.
 */
#include "screens/menus/CInfo.h"

#include "engine/util/EventLog.h"
#include "screens/menus/MenuFader.h"

CInfo::CInfo(TDialogFader* fader, const std::string& key) : TFadedDialog(fader, "dialogs/info/"), textKey(key)
{
    AddButton("ok", "_ok", "def");
    SetText("_$caption", textKey, false, false, "buttons_jacob");
    LogEvent("dialog", "info %s", textKey.c_str());
    if (fader)
        fader->AddPending(this);
}

bool CInfo::OnKey(int key)
{
    OkOrCloseOnKey(*this, key);
    return true;
}

void CInfo::OnCommand(const std::string& name)
{
    if (name == "ok" && fader)
        fader->RequestClose();
}
