#pragma once
#include <string>

#include "ui/dialogs/TDialog.h"

// A message with one "ok" button; its text is a string-table key
// ("profileerror", "pleaseentername", "nameinuse"). Shown in a menu fader,
// which owns it and deletes it once it has faded out.
class CInfo : public TFadedDialog {
    QM_CLASS(CInfo, TFadedDialog)
public:
    CInfo(TDialogFader* fader, const std::string& textKey);

    // Enter is "ok", Escape closes; only while the message's fader is on top.
    // Every key stops here.
    bool OnKey(int key) override;
    // "ok" closes.
    void OnCommand(const std::string& name) override;

    const std::string& GetTextKey() const { return textKey; }

private:
    std::string textKey;
};
