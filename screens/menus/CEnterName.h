#pragma once
#include <memory>
#include <string>

#include "ui/dialogs/TDialog.h"

class CText;
class IActionCallBack;

// The name entry: a one-line field typed on the keyboard (letters, digits and a
// few marks the font can draw, at most ten bytes), "ok" and a cancel button
// named "no". It hands the typed name to its answer and closes only when the
// answer accepts it; it does not know what the name is for. Shown in a menu
// fader, which owns it.
class CEnterName : public TFadedDialog {
    QM_CLASS(CEnterName, TFadedDialog)
public:
    // Takes ownership of the answer.
    CEnterName(TDialogFader* fader, const std::string& initialText, IActionCallBack* answer);
    ~CEnterName() override;

    // Key presses stop here and do nothing: nothing below the entry sees them.
    bool OnKey(int key) override;
    // Typing: Backspace, Enter (only while the entry's fader is on top), and
    // the accepted characters.
    bool OnChar(int code) override;
    // "ok" answers with the typed name, "no" closes without an answer.
    void OnCommand(const std::string& name) override;

    const std::string& GetTypedText() const { return typed; }

    // The most bytes a name has.
    static constexpr size_t kMaxLength = 10;

private:
    void ShowTyped();

    std::string typed;
    CText* text = nullptr;  // owned by the animator
    std::unique_ptr<IActionCallBack> answer;
};

// True when the name entry takes the typed byte: not one of the marks names
// must not hold (" ~`!@#$;:%^&*()=+\|/<>?.,"), and drawn by the font "Radirizo".
bool IsNameCharacter(unsigned char byte);
