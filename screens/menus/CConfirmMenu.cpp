#include "screens/menus/CConfirmMenu.h"

#include "engine/app/TApplication.h"
#include "engine/util/EventLog.h"
#include "engine/window/TInputEvent.h"
#include "screens/menus/MenuFader.h"
#include "ui/dialogs/IActionCallBack.h"

CConfirmMenu::CConfirmMenu(TDialogFader* fader, const std::string& captionKey, IActionCallBack* answerCallBack)
    : TFadedDialog(fader, "dialogs/confirm/"), answer(answerCallBack)
{
    AddButton("yes", "_yes", "def");
    AddButton("no", "_no", "def");
    SetText("_$caption", captionKey, false, false, "buttons_jacob");
    if (fader)
        fader->AddPending(this);
}

CConfirmMenu::~CConfirmMenu()
{
    // Only a question that faded out answers: one deleted with the whole
    // window tree (at shutdown) may outlive the object its answer calls.
    if (answerOnClose && fadedOut && answer) {
        LogEvent("dialog", "answer on close: \"%s\"", lastAnswer.c_str());
        answer->Invoke(lastAnswer);
    }
}

void CConfirmMenu::OnClosed() { fadedOut = true; }

bool CConfirmMenu::OnKey(int key)
{
    if (!IsOwnFaderOnTop(*this))
        return true;
    if (key == kVkReturn)
        OnCommand("yes");
    else if (key == kVkEscape)
        OnCommand("no");
    return true;
}

void CConfirmMenu::OnCommand(const std::string& name)
{
    lastAnswer = name;
    if (name == "no") {
        if (fader)
            fader->RequestClose();
    } else if (name == "yes") {
        if (!answer) {
            // Released at the next frame step, never under this handler.
            LogEvent("dialog", "quit confirmed");
            RequestQuit();
        } else if (answerOnClose || answer->Invoke("yes")) {
            if (fader)
                fader->RequestClose();
        }
    }
}
