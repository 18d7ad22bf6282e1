// The scene runner's "ingame" mode: the in-game windows over a bare game
// scene with its HUD bar, driven by keys as the bar and the scripts drive
// them: the diary with its pages kept in the player's saved progress, a
// received item and the expert penalty. "R" ends the scene, saving, and starts a new one
// from the profile files read again, so that a script can show what a restart keeps.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TWindowManager.h"
#include "platform/scenerun/SceneRunModes.h"
#include "quest/CBottomPanel.h"
#include "quest/CQuest.h"
#include "screens/menus/CGetItem.h"
#include "screens/menus/CPunishment.h"
#include "screens/menus/Diary.h"
#include "ui/dialogs/TWindowFader.h"

namespace {

// The pages the keys 1, 2 and 3 grant, the item "I" hands over.
const char* const kPages[] = {"garden", "lighthouse", "key"};
const char* const kItem = "lantern";
const char* const kIconSheet = "demo/settings/icons/";

// The bare scene: its HUD bar's journal and penalty, the icon sheet, and keys.
class TInGameBench : public CQuest {
public:
    explicit TInGameBench(const std::string& playerName) : player(playerName)
    {
        SetName("ingame");
        if (AssetManager())
            AddAsset("icon", AssetManager()->GetLayers(kIconSheet));
        LogEvent("event", "diary of %s restored with %d pages", player.c_str(), Bar().GetDiary()->GetPageCount());
    }
    ~TInGameBench() override { SaveDiary(); }

    bool OnKey(int key) override
    {
        if (key >= '1' && key <= '3') {
            const char* page = kPages[key - '1'];
            LogEvent("event", "AddPage %s -> %s", page, Bar().AddDiaryPage(page, false) ? "true" : "false");
        } else if (key == 'D') {
            Bar().OpenDiary();
        } else if (key == 'I') {
            OpenGetItem(this, kItem, "");
        } else if (key == 'P') {
            Bar().StartPenalty();
        } else if (key == 'R') {
            Restart();
        } else {
            return CQuest::OnKey(key);
        }
        return true;
    }

private:
    CBottomPanel& Bar() { return *GetHudBar(); }

    void SaveDiary()
    {
        TProfileStore* store = ProfileStore();
        if (!store)
            return;
        Bar().SaveDiary();
        store->SaveAll(true);
        LogEvent("event", "diary of %s saved with %d pages", player.c_str(), Bar().GetDiary()->GetPageCount());
    }

    // The scene closes (saving its diary) and a new one starts from the profile files.
    void Restart()
    {
        if (FindChild("diary") || !WindowManager)
            return;
        WindowManager->Close(this);
        // This scene saves as it is deleted, at the next update: save now for the reload.
        SaveDiary();
        ProfileStore()->Reload();
        LogEvent("view", "restart: profile files read again");
        WindowManager->Show(new TInGameBench(player));
    }

    std::string player;
};

} // namespace

bool OpenInGameMode(const std::vector<std::string>& args)
{
    if (args.size() > 1) {
        LogError("scenerun: ingame: expected [PLAYER]");
        return false;
    }
    TProfileStore* store = ProfileStore();
    if (!store || !WindowManager)
        return false;
    const std::string player = args.empty() ? "Ada" : args[0];
    if (store->IsUserNameFree(player))
        store->AddUser(player);
    store->SetCurrentUser(player);
    // As a game starts: the player's section is read from its file, after
    // which every save writes it.
    store->SaveSection("default");
    store->Reload();
    WindowManager->SetFaderClass(TWindowFader::ClassId());
    WindowManager->Show(new TInGameBench(player));
    LogEvent("view", "open ingame for %s", player.c_str());
    return true;
}
