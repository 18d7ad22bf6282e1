/*
 * Holds the player's pick between two game modes in memory and writes it to the profile only on
 * "ok". Both "ok" and "cancel" merely ask the fader to close; when the dialog is later deleted,
 * its destructor looks for a stored mode and, finding one, tells the main menu to play.
 */
#include "ui/menus/CChooseMode.h"

#include "engine/data/TProfileStore.h"
#include "engine/util/EventLog.h"
#include "engine/window/TWindowManager.h"
#include "ui/dialogs/TWindowFader.h"
#include "ui/menus/TMainMenu.h"

namespace {
std::string ModeKey() { return "game_mode_" + (ProfileStore() ? ProfileStore()->GetCurrentUser() : std::string()); }
} // namespace

CChooseMode::CChooseMode(TDialogFader* fader, TMainMenu* mainMenu) : TFadedDialog(fader, "dialogs/mode/"), menu(mainMenu)
{
    AddButton("ok", "_ok", "def");
    AddButton("cancel", "_cancel", "def");
    AddButton("relax", "_relax", "mode");
    AddButton("expert", "_expert", "mode");
    SetText("_$caption", "choosemode", false, false, "buttons_jacob");
    SetText("_$check1_text1", "expert_text", false, false, "mode");
    SetText("_$check2_text1", "relax_text", false, false, "mode");
    if (fader)
        fader->AddPending(this);
}

CChooseMode::~CChooseMode()
{
    // The menu is gone first when the whole window tree is deleted at shutdown.
    auto* mainMenu = static_cast<TMainMenu*>(menu.GetRaw());
    // Any stored mode counts, so cancelling with one already saved still sets the menu to play; an
    // empty value, as after cancelling the first time, does not.
    if (mainMenu && ProfileStore() && !ProfileStore()->GetString(ModeKey(), "", "default").empty())
        mainMenu->SetPlayPending();
}

void CChooseMode::RefreshHover()
{
    // Off every button first, then back where the pointer is.
    TDialog::OnMouseMove(0, 0);
    // Makes the pointer relative to the dialog: at x 500 with the left edge at 300, 200 goes into
    // ScreenToView.
    TPoint p(MousePos.x - GetAbsRect().left, MousePos.y - GetAbsRect().top);
    ScreenToView(p);
    TDialog::OnMouseMove(p.x, p.y);
}

void CChooseMode::OnCommand(const std::string& name)
{
    if (name == "relax" || name == "expert") {
        relax = name == "relax";
        LogEvent("dialog", "mode %s chosen", name.c_str());
        RefreshHover();
    } else if (name == "ok") {
        if (ProfileStore())
            ProfileStore()->SetString(ModeKey(), relax ? "relax" : "expert", "default");
        LogEvent("value", "%s = %s", ModeKey().c_str(), relax ? "relax" : "expert");
        if (fader)
            fader->RequestClose();
    } else if (name == "cancel") {
        if (fader)
            fader->RequestClose();
    }
}
