#pragma once
#include <string>
#include <vector>

#include "engine/util/TMath.h"
#include "ui/dialogs/IButton.h"
#include "ui/dialogs/TDialog.h"

class CChoosePlayer;

// One player's label in the player list: a button of the common sheet's
// "choose" picture with the player's name as caption, named name + "_user".
// Clicked, it stays pressed (and deaf) until another label is chosen.
class TUserLabel : public CButton<CChoosePlayer> {
    QM_CLASS(TUserLabel, CButton<CChoosePlayer>)
public:
    TUserLabel(CChoosePlayer* owner, const std::string& playerName);

    // Nothing while selected or pressed; otherwise a picture button's.
    bool OnMouseDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    // A release on the label presses it for good and sends its name.
    bool OnMouseUp(int x, int y) override;

    void Select();
    void Deselect();
    bool IsSelected() const { return selected; }
    bool IsPressed() const { return pressed; }
    // True when the label belongs to that player.
    bool IsName(const std::string& playerName) const { return playerName + "_user" == name; }
    // Shows and takes another player's name.
    void SetName(const std::string& playerName);
    // The player's name (the button name without "_user").
    std::string GetPlayerName() const;

private:
    void ShowPicture(const SButtonPicture& picture);

    bool selected = false;
    bool pressed = false;
};

// The player list opened from the main menu's player area: a label per player
// (the current one pressed), "ok", "edit" (rename the current player), "new"
// (while fewer than five) and "delete" (after a confirmation). A click on a
// label makes that player current at once. Shown in a menu fader, which owns it.
class CChoosePlayer : public TFadedDialog {
    QM_CLASS(CChoosePlayer, TFadedDialog)
public:
    explicit CChoosePlayer(TDialogFader* fader);

    // The panel, then the labels over it.
    void Draw() override;
    // Enter is "ok" and Escape closes, while the list's fader is on top; every key stops here.
    bool OnKey(int key) override;
    void OnCommand(const std::string& name) override;

    // A label below the others (the dialog owns it).
    TUserLabel* AddUserLabel(const std::string& playerName);
    // The answers of the name entry and of the deletion question.
    bool OnNewPlayer(const std::string& playerName);
    bool OnRenamePlayer(const std::string& playerName);
    bool OnDeletePlayer(const std::string& answer);

    const std::vector<TUserLabel*>& GetLabels() const { return labels; }
    const TRect& GetListArea() const { return listArea; }

    // The most players the list creates.
    static constexpr size_t kMaxPlayers = 5;

private:
    // The first label of the player, or null.
    TUserLabel* FindLabel(const std::string& playerName) const;
    void PlaceLabel(TUserLabel& label, size_t row) const;
    void DeleteLabel(TUserLabel* label);

    std::vector<TUserLabel*> labels;  // display order; owned through the buttons
    TRect listArea;
};

// The player names of the profile's "users" string: from its second character,
// each name ends at a ';' (";a;b;" holds "a" and "b"; ";a;;" holds "a" and "");
// text after the last ';' is not a name.
std::vector<std::string> ParsePlayerList(const std::string& users);
