#pragma once
#include <string>

#include "engine/window/TWindow.h"
#include "ui/dialogs/TDialog.h"

class TXmlNode;

// The credits: the contributors of "credits.txt" (an XML tree whose "DEV"
// groups hold one entry per child) as text lines that one animated handle
// scrolls together, under an "ok" button. Opened from the options and by the
// main menu's command "author", in a menu fader, which owns it.
class CCredits : public TFadedDialog {
    QM_CLASS(CCredits, TFadedDialog)
public:
    // The window that holds the lines: the animator "effects/credits_text.xml"
    // with its handle "pos", over the folder's layer "_area". Mouse input goes
    // through it to the dialog and its buttons.
    class CCreditsText : public TWindow {
    public:
        ~CCreditsText() override;
        bool OnMouseDown(int x, int y) override;
        bool OnMouseUp(int x, int y) override;
        bool OnMouseMove(int x, int y) override;
    };

    explicit CCredits(TDialogFader* fader);

    // "ok" closes the credits; other names do nothing.
    void OnCommand(const std::string& name) override;

    CCreditsText* GetTextWindow() const { return textWindow; }

private:
    // One title or entry line at index n, following the text window's "pos".
    void AddLine(int n, const std::string& text, bool title);
    // The lines of every "DEV" group of the description's root.
    void AddLines(TXmlNode& root);

    CCreditsText* textWindow = nullptr;  // owned as a child window
};

// Opens the credits in a new menu fader (the main menu's and the options' "author").
CCredits* OpenCredits();
