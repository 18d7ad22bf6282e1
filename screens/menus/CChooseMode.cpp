/*
 * Lets the player pick "relax" or "expert" and stores the choice in the profile store under a key
 * of the current user. The two mode buttons only move the ticks; "ok" writes the mode, and both
 * "ok" and "cancel" ask the fader to close. When the dialog is destroyed, it tells the main menu
 * to go on with play if a mode is stored.
 */
#include "screens/menus/CChooseMode.h"

#include "engine/data/TProfileStore.h"
#include "engine/util/EventLog.h"
#include "engine/window/TWindowManager.h"
#include "screens/menus/COptions.h"
#include "screens/menus/MenuFader.h"
#include "screens/menus/TMainMenu.h"
#include "ui/dialogs/TWindowFader.h"

namespace {
// For a user "player1" the key is "game_mode_player1"; without a store it is just the prefix.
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
    // The numbers run against the button order: "_check2" is the place of relax and "_check1" that
    // of expert.
    const TRect relaxAt = LayerRectOnDialog(*this, "_check2");
    const TRect expertAt = LayerRectOnDialog(*this, "_check1");
    relaxBox = std::make_unique<CCheckBox>("relax_check", relaxAt.left, relaxAt.top, nullptr);
    expertBox = std::make_unique<CCheckBox>("expert_check", expertAt.left, expertAt.top, nullptr);
    // Relax is ticked at each opening, whatever mode is stored.
    Choose(true);
    if (fader)
        fader->AddPending(this);
}

CChooseMode::~CChooseMode()
{
    // The menu is gone first when the whole window tree is deleted at shutdown.
    auto* mainMenu = static_cast<TMainMenu*>(menu.GetRaw());
    // The stored value decides, not the button pressed: after "cancel" a user with no stored mode
    // leaves the menu untouched.
    if (mainMenu && ProfileStore() && !ProfileStore()->GetString(ModeKey(), "", "default").empty())
        mainMenu->SetPlayPending();
}

bool CChooseMode::IsRelaxChosen() const { return relaxBox->IsTicked(); }

void CChooseMode::Choose(bool relax)
{
    // Sets both boxes together, so exactly one is ticked.
    relaxBox->SetTicked(relax);
    expertBox->SetTicked(!relax);
}

void CChooseMode::RefreshHover()
{
    // Off every button first, then back where the pointer is.
    TDialog::OnMouseMove(0, 0);
    // Made relative to the dialog first: a pointer at x = 500 over a dialog at left 200 gives 300.
    TPoint p(MousePos.x - GetAbsRect().left, MousePos.y - GetAbsRect().top);
    ScreenToView(p);
    TDialog::OnMouseMove(p.x, p.y);
}

bool CChooseMode::OnKey(int key)
{
    OkOrCloseOnKey(*this, key);
    // Counts as handled for every key, even one that does nothing here.
    return true;
}

void CChooseMode::OnCommand(const std::string& name)
{
    if (name == "relax" || name == "expert") {
        Choose(name == "relax");
        LogEvent("dialog", "mode %s chosen", name.c_str());
        RefreshHover();
    } else if (name == "ok") {
        const char* mode = IsRelaxChosen() ? "relax" : "expert";
        if (ProfileStore())
            ProfileStore()->SetString(ModeKey(), mode, "default");
        LogEvent("value", "%s = %s", ModeKey().c_str(), mode);
        if (fader)
            fader->RequestClose();
    } else if (name == "cancel") {
        if (fader)
            fader->RequestClose();
    }
}

void CChooseMode::Draw()
{
    TDialog::Draw();
    // The boxes are drawn after the dialog so that they lie on top of its layers.
    relaxBox->Render();
    expertBox->Render();
}

void CChooseMode::Update(float dt)
{
    TDialog::Update(dt);
    // The dialog holds the boxes as plain members, so it steps their animators itself.
    for (CCheckBox* box : {relaxBox.get(), expertBox.get()}) {
        box->UpdateModels(dt);
        box->UpdateAnimations(dt);
    }
}
