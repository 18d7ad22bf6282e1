#include "screens/menus/CEnterName.h"

#include <cstring>

#include "engine/text/CText.h"
#include "engine/text/TFontManager.h"
#include "engine/text/TextEncoding.h"
#include "engine/util/EventLog.h"
#include "screens/menus/CInfo.h"
#include "screens/menus/MenuFader.h"
#include "ui/dialogs/IActionCallBack.h"

namespace {
// Marks a name may not hold: they would break the player list (';'), file
// names or the texts that show the name.
const char kRefused[] = " ~`!@#$;:%^&*()=+\\|/<>?.,";
constexpr int kBackspace = 8;
constexpr int kEnter = 13;
} // namespace

bool IsNameCharacter(unsigned char byte)
{
    if (byte == 0 || std::strchr(kRefused, byte))
        return false;
    // One byte read as UTF-8: anything above 0x7F is not a character on its
    // own and becomes the replacement mark, which a name must never hold.
    const std::u16string wide = Utf8ToWide(std::string(1, static_cast<char>(byte)));
    if (wide.size() != 1 || wide[0] == u'\uFFFD')
        return false;
    return FontManager && FontManager->HasGlyph(static_cast<uint16_t>(wide[0]), "Radirizo");
}

CEnterName::CEnterName(TDialogFader* fader, const std::string& initialText, IActionCallBack* answerCallBack)
    : TFadedDialog(fader, "dialogs/entername/"), typed(initialText), answer(answerCallBack)
{
    AddButton("ok", "_ok", "def");
    AddButton("no", "_cancel", "def");
    SetText("_$caption", "entername", false, false, "buttons_jacob");
    SetPlainText("_$text", typed, false, false, "textedit");
    text = SafeCast<CText>(animator.GetModel("_$text"));
    if (fader)
        fader->AddPending(this);
}

CEnterName::~CEnterName() = default;

bool CEnterName::OnKey(int) { return true; }

void CEnterName::ShowTyped()
{
    if (text)
        text->SetText(typed);
}

bool CEnterName::OnChar(int code)
{
    if (code == kBackspace) {
        if (!typed.empty())
            typed.pop_back();
        ShowTyped();
    } else if (code == kEnter) {
        if (IsOwnFaderOnTop(*this))
            OnCommand("ok");
    } else if (code > 0 && code < 256 && typed.size() < kMaxLength && IsNameCharacter(static_cast<unsigned char>(code))) {
        typed += static_cast<char>(code);
        ShowTyped();
    }
    return true;
}

void CEnterName::OnCommand(const std::string& name)
{
    if (name == "no") {
        if (fader)
            fader->RequestClose();
        return;
    }
    if (name != "ok")
        return;
    if (typed.empty()) {
        OpenInMenuFader<CInfo>(std::string("pleaseentername"));
        return;
    }
    LogEvent("dialog", "name entered: %s", typed.c_str());
    // Copied: the answer may change what the entry shows.
    const std::string entered = typed;
    if (!answer || answer->Invoke(entered)) {
        if (fader)
            fader->RequestClose();
    } else {
        OpenInMenuFader<CInfo>(std::string("nameinuse"));
    }
}
