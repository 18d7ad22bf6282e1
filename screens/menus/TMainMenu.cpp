#include "screens/menus/TMainMenu.h"

#include "engine/app/IGameFlow.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TProfileStore.h"
#include "engine/text/CText.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TWindowManager.h"
#include "screens/TVideoWindow.h"
#include "screens/menus/CChooseMode.h"
#include "screens/menus/CChoosePlayer.h"
#include "screens/menus/CConfirmMenu.h"
#include "screens/menus/CCredits.h"
#include "screens/menus/CEnterName.h"
#include "screens/menus/CInfo.h"
#include "screens/menus/COptions.h"
#include "screens/menus/MenuFader.h"
#include "ui/dialogs/CreateLayerModels.h"
#include "ui/dialogs/IActionCallBack.h"

namespace {

const char* const kNoPlayer = "default";
constexpr uint32_t kHoverColour = 0xFFD3E8B1u;   // red 211, green 232, blue 177
constexpr uint32_t kNormalColour = 0xFFABC089u;  // red 171, green 192, blue 137

std::string CurrentPlayer()
{
    TProfileStore* store = ProfileStore();
    return store ? store->GetCurrentUser() : std::string(kNoPlayer);
}

// Raises the profile store's game-start flag for its lifetime, so that the flag
// is lowered on every way out of starting a game.
class TGameStartFlag {
public:
    explicit TGameStartFlag(TProfileStore& s) : store(s) { store.gameStarting = true; }
    ~TGameStartFlag() { store.gameStarting = false; }
    TGameStartFlag(const TGameStartFlag&) = delete;
    TGameStartFlag& operator=(const TGameStartFlag&) = delete;

private:
    TProfileStore& store;
};

} // namespace

TMainMenu::TMainMenu()
{
    SetName("mainmenu");
    TAssetManager* assets = AssetManager();
    if (assets && HasDescription(std::string(kFolder) + "layers.xml")) {
        layers = assets->GetLayers(kFolder);
        animator.layeredImage = layers;
        CreateLayerModels(animator, *layers);
    }
    // The menu is laid out on the whole canvas around its centre.
    if (auto* pos = SafeCast<CVectorHandle>(animator.GetHandle("pos.h"))) {
        pos->Set(TVec2(640, 384));
        animator.UpdateModels(0);
    }
    AddButton("play", "_play", "play");
    AddButton("options", "_options", "mmenu");
    AddButton("exit", "_exit", "mmenu");
    SetText("_play_text", "play", false, false, "play_mainmenu");
    SetText("_options_text", "options", false, false, "mainmenu");
    SetText("_exit_text", "exit", false, false, "mainmenu");
    playerArea = LayerRectOnDialog(*this, "_chooseplayer");
    SetText("_$welcome", "change_player", false, false, "welcome");
    SetText("_$player", "", false, false, "choose");
    welcomeText = SafeCast<CText>(animator.GetModel("_$welcome"));
    playerText = SafeCast<CText>(animator.GetModel("_$player"));
    // The greeting sits 5 units higher than its layer.
    if (auto* shift = SafeCast<CVectorHandle>(animator.GetHandle("_$welcome_pos.shift"))) {
        TVec2 v = shift->Get();
        shift->Set(TVec2(v.x, v.y - 5.0f));
        animator.UpdateModels(0);
    }
}

void TMainMenu::Draw() {}

void TMainMenu::Update(float dt)
{
    TDialog::Update(dt);
    const std::string player = CurrentPlayer();
    // As long as no player exists, the name entry comes back whenever the menu is on top.
    TWindow* scene = GetParent();
    if (WindowManager && scene && WindowManager->TopWindow() == scene && !WindowManager->GetTopFader() &&
        player == kNoPlayer) {
        auto* entry =
            OpenInMenuFader<CEnterName>(std::string(), new EnterCallBack<TMainMenu>(this, &TMainMenu::OnNameEntered));
        // Without a player there is nothing to go back to: cancel is shown greyed
        // out, as the entry would only come back at once.
        if (IButton* cancel = entry->FindButton("no"))
            cancel->Disable();
    }
    if (player != kNoPlayer && playerText && playerText->text != player)
        playerText->SetText(player);
    if (playPending) {
        playPending = false;
        OnCommand("play");
    }
}

void TMainMenu::OnCommand(const std::string& name)
{
    if (name == "play")
        Play();
    else if (name == "options")
        OpenInMenuFader<COptions>();
    else if (name == "exit")
        OpenInMenuFader<CConfirmMenu>(std::string("quitconfirm"), nullptr);
    else if (name == "author")
        OpenInMenuFader<CCredits>();
}

bool TMainMenu::OnNameEntered(const std::string& name)
{
    TProfileStore* store = ProfileStore();
    if (!store || !store->IsUserNameFree(name))
        return false;
    store->AddUser(name);
    store->SetCurrentUser(name);
    LogEvent("value", "player %s added and current", name.c_str());
    return true;
}

void TMainMenu::Play()
{
    TProfileStore* store = ProfileStore();
    if (!store)
        return;
    const std::string player = store->GetCurrentUser();
    if (store->GetString("game_mode_" + player, "", "default").empty()) {
        OpenInMenuFader<CChooseMode>(this);
        return;
    }
    store->SaveSection("default");
    if (!store->VerifySection(player)) {
        LogEvent("event", "play refused: the profile of %s is damaged", player.c_str());
        OpenInMenuFader<CInfo>(std::string("profileerror"));
        return;
    }
    // The game scene takes a while to load: "play" stays pressed on screen meanwhile.
    ShowPressedNow("play");
    // A crash from here until the game scene stands puts the profile backups back.
    TGameStartFlag starting(*store);
    store->Reload();
    TWindow* quest = GameFlow ? GameFlow->CreateGameScene("start") : nullptr;
    if (!quest) {
        LogError("menu: no game to start: the program has no game flow");
        return;
    }
    LogEvent("view", "game scene for %s", player.c_str());
    // Closing the menu scene deletes it, and this dialog with it, at the next update.
    if (WindowManager && GetParent())
        WindowManager->Close(GetParent());
    if (WindowManager && !SafeCast<TVideoWindow>(WindowManager->TopWindow()))
        WindowManager->Show(quest);
}

bool TMainMenu::InPlayerArea(int x, int y) const
{
    return playerArea.left <= x && x < playerArea.right && playerArea.top <= y && y < playerArea.bottom;
}

bool TMainMenu::OnMouseDown(int x, int y)
{
    const bool taken = TDialog::OnMouseDown(x, y);
    if (!InPlayerArea(x, y))
        return taken;
    OpenInMenuFader<CChoosePlayer>();
    return true;
}

void TMainMenu::ColourTexts(uint32_t argb)
{
    // Set again so that the text is drawn anew in its new colour.
    for (CText* text : {playerText, welcomeText}) {
        if (!text)
            continue;
        text->style.color = argb;
        text->SetText(text->text);
    }
}

bool TMainMenu::OnMouseMove(int x, int y)
{
    const bool inside = InPlayerArea(x, y);
    if (inside && !hover) {
        hover = true;
        ColourTexts(kHoverColour);
    } else if (!inside && hover) {
        hover = false;
        ColourTexts(kNormalColour);
    }
    TDialog::OnMouseMove(x, y);
    return false;
}
