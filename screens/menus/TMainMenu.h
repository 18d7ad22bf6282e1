#pragma once
#include <string>

#include "engine/util/TMath.h"
#include "ui/dialogs/TDialog.h"

class CText;

// The title screen's dialog: "play", "options" and "exit", the greeting with the
// current player's name, and a hot area under it that opens the player list.
// It asks for a name while no player exists and starts the game (asking for the
// game mode on a player's first game). Owned by the main-menu scene as its one
// child window; that scene decides where it is drawn, so its own Draw is empty.
class TMainMenu : public TDialog {
    QM_CLASS(TMainMenu, TDialog)
public:
    // The folder of its pictures and layout.
    static constexpr const char* kFolder = "dialogs/mainmenu/";
    // Built from kFolder laid out around the canvas centre.
    TMainMenu();

    void Draw() override;
    void Update(float dt) override;
    // The buttons first; a press in the player area opens the player list.
    bool OnMouseDown(int x, int y) override;
    // Colours the greeting once per crossing of the player area; never consumes.
    bool OnMouseMove(int x, int y) override;
    // "play", "options", "exit" and "author" (from the menu scene).
    void OnCommand(const std::string& name) override;

    // The first player's name from the name entry: false when it is taken.
    bool OnNameEntered(const std::string& name);
    // Set by the mode choice once a mode is stored: the next Update plays.
    void SetPlayPending() { playPending = true; }
    bool IsPlayPending() const { return playPending; }
    const TRect& GetPlayerArea() const { return playerArea; }
    CText* GetPlayerText() const { return playerText; }
    CText* GetWelcomeText() const { return welcomeText; }

private:
    // Starts the game scene, or asks for the mode or reports a damaged profile.
    void Play();
    bool InPlayerArea(int x, int y) const;
    void ColourTexts(uint32_t argb);

    TRect playerArea;
    CText* playerText = nullptr;   // owned by the animator
    CText* welcomeText = nullptr;  // owned by the animator
    bool hover = false;
    bool playPending = false;
};
