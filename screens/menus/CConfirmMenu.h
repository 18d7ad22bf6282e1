#pragma once
#include <memory>
#include <string>

#include "ui/dialogs/TDialog.h"

class IActionCallBack;

// A yes/no question whose caption is a string-table key. Without an answer,
// "yes" quits the game. With one, either the answer decides at once on "yes"
// (and may keep the question open by refusing), or, with answerOnClose set,
// it is told exactly once, after the fade-out, which button closed the
// question ("yes", "no", or "" when none did). Shown in a menu fader, which
// owns it.
class CConfirmMenu : public TFadedDialog {
    QM_CLASS(CConfirmMenu, TFadedDialog)
public:
    // Takes ownership of the answer, which may be null.
    CConfirmMenu(TDialogFader* fader, const std::string& captionKey, IActionCallBack* answer);
    // Delivers the on-close answer when the question faded out; deletes the answer.
    ~CConfirmMenu() override;

    // Enter is "yes", Escape "no", while the question's fader is on top.
    // Every key stops here.
    bool OnKey(int key) override;
    void OnCommand(const std::string& name) override;
    // The fader has finished hiding: the on-close answer is due at deletion.
    void OnClosed() override;

    const std::string& GetLastAnswer() const { return lastAnswer; }

    // Set by the creator right after construction: the answer is called once,
    // when the dialog is deleted after its fade-out, instead of on "yes".
    bool answerOnClose = false;

private:
    std::unique_ptr<IActionCallBack> answer;
    std::string lastAnswer;
    bool fadedOut = false;
};
