// The scene runner's "ingame" mode: the in-game windows over a bare game
// scene, driven by keys, as the HUD bar and the scripts will drive them: the
// diary with its pages kept in the player's saved progress, a received item
// and the expert penalty. "R" ends the scene, saving, and starts a new one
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
#include "quest/CQuest.h"
#include "ui/dialogs/TWindowFader.h"
#include "ui/menus/CGetItem.h"
#include "ui/menus/CPunishment.h"
#include "ui/menus/Diary.h"

namespace {

// The pages the keys 1, 2 and 3 grant, the item "I" hands over.
const char* const kPages[] = {"garden", "lighthouse", "key"};
const char* const kItem = "lantern";
const char* const kIconSheet = "demo/settings/icons/";
// Where the diary lives in the player's section.
const char* const kDiaryKey = "diary";

bool IsShown(const TWindow* w)
{
    for (const TWindow* shown : ShownWindows)
        if (shown == w)
            return true;
    return false;
}

// The bare scene: the diary and the penalty it owns, the icon sheet, and keys.
class TInGameBench : public CQuest {
public:
    explicit TInGameBench(const std::string& playerName) : player(playerName)
    {
        SetName("ingame");
        if (AssetManager())
            AddAsset("icon", AssetManager()->GetLayers(kIconSheet));
        diary = std::make_unique<Diary>(this);
        penalty = std::make_unique<CPunishment>(this);
        RestoreDiary();
    }
    ~TInGameBench() override
    {
        SaveDiary();
        // A diary still open belongs to its fader, which goes with this scene.
        if (DiaryHeldByFader())
            (void)diary.release();
        if (IsShown(penalty.get()) && WindowManager)
            WindowManager->Hide(penalty.get());
    }

    bool OnKey(int key) override
    {
        if (key >= '1' && key <= '3') {
            const char* page = kPages[key - '1'];
            LogEvent("event", "AddPage %s -> %s", page, diary->AddPage(page) ? "true" : "false");
        } else if (key == 'D') {
            OpenDiary();
        } else if (key == 'I') {
            OpenGetItem(this, kItem, "");
        } else if (key == 'P') {
            penalty->Start();
            if (WindowManager)
                WindowManager->Show(penalty.get());
        } else if (key == 'R') {
            Restart();
        } else {
            return false;
        }
        return true;
    }

private:
    bool DiaryHeldByFader() const
    {
        if (diary->GetParent())
            return true;
        for (TWindow* child : children)
            if (auto* fader = SafeCast<TWindowFader>(child); fader && fader->FindPending(diary->GetName()) == diary.get())
                return true;
        return false;
    }

    void OpenDiary()
    {
        if (DiaryHeldByFader())
            return;
        auto* fader = new TDialogFader("effects/mini_view.xml", this);
        fader->AddPending(diary.get());
        fader->Show();
    }

    void SaveDiary()
    {
        TProfileStore* store = ProfileStore();
        if (!store || !diary)
            return;
        TXmlNode node("DIARY");
        diary->Save(node);
        node.Flush();
        const std::vector<uint8_t> image = node.GetImage();
        store->SetBinary(kDiaryKey, image.data(), static_cast<uint32_t>(image.size()), player);
        store->SaveAll(true);
        LogEvent("event", "diary of %s saved with %d pages", player.c_str(), diary->GetPageCount());
    }

    void RestoreDiary()
    {
        SBinary* saved = ProfileStore() ? ProfileStore()->FindBinary(kDiaryKey, player) : nullptr;
        if (!saved)
            return;
        TXmlNode node(*saved);
        TXmlNode* page = nullptr;
        while (node.NextChild(&page))
            if (page->IsName("PAGE"))
                diary->AddPage(page->GetAttribute("name"));
        LogEvent("event", "diary of %s restored with %d pages", player.c_str(), diary->GetPageCount());
    }

    // The scene closes (saving its diary) and a new one starts from the profile files.
    void Restart()
    {
        if (DiaryHeldByFader() || !WindowManager)
            return;
        WindowManager->Close(this);
        // This scene saves as it is deleted, at the next update: save now for the reload.
        SaveDiary();
        ProfileStore()->Reload();
        LogEvent("view", "restart: profile files read again");
        WindowManager->Show(new TInGameBench(player));
    }

    std::string player;
    std::unique_ptr<Diary> diary;
    std::unique_ptr<CPunishment> penalty;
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
