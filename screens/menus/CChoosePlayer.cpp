/*
 * Lists the profile store's players as label buttons and keeps three things in step: the labels
 * shown, the one that looks pressed and the store's current user. A click on a label runs through
 * its OnMouseUp into OnCommand, which releases the other labels and makes that player current. The
 * commands for editing, adding and deleting open a second dialog, whose answer comes back to one
 * of the OnXxxPlayer methods; returning false there keeps the second dialog open. Labels sit both
 * in a raw pointer list, in display order, and among the buttons that own them, so adding and
 * deleting must change both.
 */
#include "screens/menus/CChoosePlayer.h"

#include <algorithm>

#include "engine/assets/TAssetManager.h"
#include "engine/data/TProfileStore.h"
#include "engine/text/CText.h"
#include "engine/util/EventLog.h"
#include "screens/menus/CConfirmMenu.h"
#include "screens/menus/CEnterName.h"
#include "screens/menus/MenuFader.h"
#include "ui/dialogs/IActionCallBack.h"

namespace {

// TUserLabel::IsName in the header spells out the same suffix; the two must stay equal or labels
// are no longer found by player name.
const char* const kLabelSuffix = "_user";
const char* const kLabelFont = "fonts/buttons_fnt.mvec";
constexpr uint32_t kLabelColour = 0xFFABC089u;  // red 171, green 192, blue 137
// Labels stack downwards with this gap between them.
constexpr int kLabelGap = 10;

TLayeredImage* CommonButtons()
{
    TAssetManager* assets = AssetManager();
    return assets ? assets->FindLayers("buttons/") : nullptr;
}

// The player of a label's name: the name without its one trailing "_user", so
// that a player called "Bo_user" is not taken for "Bo".
std::string WithoutSuffix(const std::string& name)
{
    const std::string suffix = kLabelSuffix;
    // The length test comes first because the subtraction is unsigned and would wrap for a name
    // shorter than the suffix. "Bo_user_user" gives "Bo_user", "Bo" stays "Bo".
    const bool labelled = name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    return labelled ? name.substr(0, name.size() - suffix.size()) : name;
}

} // namespace

std::vector<std::string> ParsePlayerList(const std::string& users)
{
    std::vector<std::string> names;
    // The first character is skipped unread. For ";Bo;Al;" the ';' at 3 yields the two characters
    // from 1, then start is 4 and the ';' at 6 yields "Al". An empty string never enters the loop.
    size_t start = 1;
    for (size_t i = 1; i < users.size(); ++i)
        if (users[i] == ';') {
            names.push_back(users.substr(start, i - start));
            start = i + 1;
        }
    return names;
}

// ---- labels ----

TUserLabel::TUserLabel(CChoosePlayer* owner, const std::string& playerName)
    : CButton<CChoosePlayer>(owner, CommonButtons(), playerName + kLabelSuffix, "choose")
{
    SetLabel(playerName, kLabelFont, 0.75f, 28, kLabelColour);
    SetCallBack(&CChoosePlayer::OnCommand);
}

bool TUserLabel::OnMouseDown(int x, int y)
{
    // A chosen label passes the event on, so the base class cannot replace the picture it holds.
    if (selected || pressed)
        return false;
    return CButton<CChoosePlayer>::OnMouseDown(x, y);
}

bool TUserLabel::OnMouseMove(int x, int y)
{
    if (selected || pressed)
        return false;
    return CButton<CChoosePlayer>::OnMouseMove(x, y);
}

bool TUserLabel::OnMouseUp(int x, int y)
{
    // Only the position counts here: a label that is already pressed sends its command again,
    // which chooses the same player once more.
    if (!HitTest(x, y))
        return false;
    // Keeps the look it has, and ignores presses and moves from now on.
    pressed = true;
    if (callback) {
        // Copies: the owner's command may change the label list.
        TCallBack run = callback;
        const std::string command = name;
        run(command);
    }
    return true;
}

void TUserLabel::ShowPicture(const SButtonPicture& picture)
{
    // The zero-length update applies the new picture without advancing any animation.
    ShowButtonPicture(model, picture);
    labels.animator.Update(0);
}

void TUserLabel::Select()
{
    // Touches this label alone: releasing the others and telling the store is the caller's part.
    pressed = active = selected = true;
    ShowPicture(pictures.down);
}

void TUserLabel::Deselect()
{
    pressed = active = selected = false;
    ShowPicture(pictures.normal);
}

void TUserLabel::SetName(const std::string& playerName)
{
    if (auto* caption = SafeCast<CText>(labels.animator.GetModel("text")))
        caption->SetText(playerName);
    label = playerName;
    // Lookup, GetPlayerName and the click command all read this name, so it has to change together
    // with the caption and keep the suffix.
    name = playerName + kLabelSuffix;
}

std::string TUserLabel::GetPlayerName() const { return WithoutSuffix(name); }

// ---- the list ----

CChoosePlayer::CChoosePlayer(TDialogFader* fader) : TFadedDialog(fader, "dialogs/change_player/")
{
    AddButton("ok", "_ok", "def");
    AddButton("edit", "_edit", "def");
    AddButton("new", "_new", "def");
    AddButton("delete", "_delete", "def");
    SetText("_$caption", "chooseplayer", false, false, "buttons_jacob");
    if (fader)
        fader->AddPending(this);
    // Must be set before the first label is added, since PlaceLabel reads it.
    listArea = LayerRectOnDialog(*this, "_player");
    TProfileStore* store = ProfileStore();
    if (!store)
        return;
    const std::string current = store->GetCurrentUser();
    for (const std::string& player : ParsePlayerList(store->GetString("users", "", "default"))) {
        TUserLabel* label = AddUserLabel(player);
        if (player == current)
            label->Select();
    }
}

void CChoosePlayer::PlaceLabel(TUserLabel& label, size_t row) const
{
    // The area is the size of one row: with a height of 30, rows 0, 1 and 2 start 0, 40 and 80
    // below its top.
    label.SetPosition(listArea.left, listArea.top + static_cast<int>(row) * (listArea.Height() + kLabelGap));
}

TUserLabel* CChoosePlayer::AddUserLabel(const std::string& playerName)
{
    auto* label = new TUserLabel(this, playerName);
    // The count before the push is the new label's row, so the first one gets row 0.
    PlaceLabel(*label, labels.size());
    buttons.emplace_back(label);
    labels.push_back(label);
    return label;
}

TUserLabel* CChoosePlayer::FindLabel(const std::string& playerName) const
{
    for (TUserLabel* label : labels)
        if (label->IsName(playerName))
            return label;
    return nullptr;
}

void CChoosePlayer::Draw()
{
    animator.Render();
    for (auto& button : buttons)
        if (SafeCast<TUserLabel>(button.get()))
            button->Render();
}

bool CChoosePlayer::OnKey(int key)
{
    OkOrCloseOnKey(*this, key);
    return true;
}

void CChoosePlayer::OnCommand(const std::string& name)
{
    TProfileStore* store = ProfileStore();
    // Player names cannot clash with these commands: a player called "ok" sends "ok_user".
    if (name == "ok") {
        if (fader)
            fader->RequestClose();
    } else if (name == "edit") {
        const std::string current = store ? store->GetCurrentUser() : std::string();
        OpenInMenuFader<CEnterName>(current, new EnterCallBack<CChoosePlayer>(this, &CChoosePlayer::OnRenamePlayer));
    } else if (name == "new") {
        if (labels.size() < kMaxPlayers)
            OpenInMenuFader<CEnterName>(std::string(),
                                        new EnterCallBack<CChoosePlayer>(this, &CChoosePlayer::OnNewPlayer));
    } else if (name == "delete") {
        if (!labels.empty())
            OpenInMenuFader<CConfirmMenu>(std::string("deleteconfirm"),
                                          new EnterCallBack<CChoosePlayer>(this, &CChoosePlayer::OnDeletePlayer));
    } else if (name.find(kLabelSuffix) != std::string::npos) {
        // The clicked label took its pressed state in its own OnMouseUp, so just the others need
        // changing.
        for (TUserLabel* label : labels)
            if (label->GetName() != name)
                label->Deselect();
        if (store) {
            store->SetCurrentUser(WithoutSuffix(name));
            LogEvent("value", "player %s current", store->GetCurrentUser().c_str());
        }
    }
}

bool CChoosePlayer::OnNewPlayer(const std::string& playerName)
{
    TProfileStore* store = ProfileStore();
    // On false the name entry stays open and reports the name as in use.
    if (!store || !store->IsUserNameFree(playerName))
        return false;
    store->AddUser(playerName);
    AddUserLabel(playerName);
    for (TUserLabel* label : labels) {
        if (label->IsName(playerName)) {
            label->Select();
            store->SetCurrentUser(playerName);
        } else {
            label->Deselect();
        }
    }
    LogEvent("value", "player %s added and current", playerName.c_str());
    return true;
}

bool CChoosePlayer::OnRenamePlayer(const std::string& playerName)
{
    TProfileStore* store = ProfileStore();
    if (!store)
        return false;
    const std::string current = store->GetCurrentUser();
    // Keeping the old name is allowed although it is taken, by this very player; another player's
    // name is refused.
    if (!store->IsUserNameFree(playerName) && playerName != current)
        return false;
    // With no label for the current player nothing is renamed, and the entry still closes.
    if (TUserLabel* label = FindLabel(current)) {
        label->SetName(playerName);
        store->RenameUser(current, playerName);
        LogEvent("value", "player %s renamed %s", current.c_str(), playerName.c_str());
    }
    return true;
}

void CChoosePlayer::DeleteLabel(TUserLabel* label)
{
    // The label must be in the list, as the result of the search is not checked. Erasing it from
    // the buttons afterwards destroys it, so the pointer is dead on return.
    labels.erase(std::find(labels.begin(), labels.end(), label));
    auto it = std::find_if(buttons.begin(), buttons.end(), [label](const auto& b) { return b.get() == label; });
    if (it != buttons.end())
        buttons.erase(it);
}

// The question calls this for "yes" alone, so the answer text is not needed.
bool CChoosePlayer::OnDeletePlayer(const std::string&)
{
    TProfileStore* store = ProfileStore();
    const std::string current = store ? store->GetCurrentUser() : std::string();
    if (TUserLabel* doomed = store ? FindLabel(current) : nullptr) {
        // The next label becomes current, the first after the last; none left: no player.
        auto at = std::find(labels.begin(), labels.end(), doomed);
        // With A, B and C, deleting B picks C and deleting C wraps to A. A sole label wraps to
        // itself, which is how the empty case is recognised below.
        TUserLabel* next = ++at == labels.end() ? labels.front() : *at;
        if (next == doomed) {
            store->SetCurrentUser("default");
        } else {
            store->SetCurrentUser(next->GetPlayerName());
            next->Select();
        }
        // Runs after another user became current; the name deleted is the copy taken at the start.
        store->DeleteUser(current);
        LogEvent("value", "player %s deleted; current %s", current.c_str(), store->GetCurrentUser().c_str());
        // Comes last because it destroys the label that the steps above compare against.
        DeleteLabel(doomed);
    }
    // Closes the gap by giving the remaining labels consecutive rows.
    for (size_t row = 0; row < labels.size(); ++row)
        PlaceLabel(*labels[row], row);
    return true;
}
