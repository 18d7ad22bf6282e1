// The game scene's view groups: the view the player is in and the views it
// links to are built; a switch keeps the views both groups share and builds
// the others from their definitions. Also the current view with its panel
// and music.
#include <algorithm>

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/audio/CMusicPlayer.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/PictureDecodeAhead.h"
#include "engine/util/EventLog.h"
#include "engine/window/TWindowManager.h"
#include "quest/CHiddenPanel.h"
#include "quest/CQuest.h"
#include "quest/Menu.h"
#include "quest/QuestFiles.h"
#include "quest/ViewFactoryTable.h"
#include "views/CHogView.h"
#include "views/CView.h"

namespace {
std::string Joined(const std::vector<CView*>& views)
{
    std::string text;
    for (const CView* view : views)
        text.append(text.empty() ? "" : " ").append(view->GetName());
    return text;
}
} // namespace

TLayeredImage* CQuest::LoadViewLayers(TXmlNode& definition)
{
    const std::string name = definition.GetAttribute("name");
    // A picture known under the name already (the view's, kept until the
    // view is unloaded, or one a tool gave) is used as it is.
    if (TLayeredImage* known = FindAsset(name))
        return known;
    if (!AssetManager())
        return nullptr;
    TLayeredImage* picture = AssetManager()->GetLayers(ViewFolder(questName, name));
    AddAsset(name, picture);
    return picture;
}

void CQuest::LoadViewGroup(const std::string& name)
{
    if (!loadedViews.empty()) {
        // The player's progress as it is before the walk, then the store on disk.
        SaveState();
        if (TProfileStore* store = ProfileStore())
            store->SaveAll(true);
    }
    ChangeViewGroup(name, false);
}

void CQuest::SwitchViewGroup(const std::string& name) { ChangeViewGroup(name, true); }

void CQuest::ChangeViewGroup(const std::string& name, bool storeUnloaded)
{
    TLockGuard guard(sceneLock);
    // Every scene that loads builds a view group, and the build blocks the
    // main thread: what the player clicks or types meanwhile is not taken.
    if (WindowManager)
        WindowManager->HoldInputUntilShown();
    // An undefined name is a group of that name alone: no links are read.
    std::vector<std::string> names = ViewGroupNames(name, FindViewDef(name));
    std::vector<CView*> staying, leaving;
    for (CView* view : loadedViews) {
        auto it = std::find(names.begin(), names.end(), view->GetName());
        if (it != names.end()) {
            names.erase(it);
            staying.push_back(view);
            continue;
        }
        if (storeUnloaded)
            StoreUnloadedView(view);
        leaving.push_back(view);
    }
    loadedViews.clear();
    for (CView* view : leaving)
        UnloadGroupView(view);
    loadedViews = staying;
    {
        // The sheets of the pictures still to load are decoded while the views are built.
        std::vector<std::string> folders;
        for (const std::string& viewName : names)
            if (FindViewDef(viewName) && !FindAsset(viewName))
                folders.push_back(ViewFolder(questName, viewName));
        TDecodeAheadScope decodeAhead(TLayeredImage::SheetFilesToLoad(folders));
        for (const std::string& viewName : names)
            if (TXmlNode* definition = FindViewDef(viewName))
                CreateView(*definition);
    }
    // A script run by a view being built may have built or dropped others: walk a copy.
    const std::vector<CView*> group = loadedViews;
    for (CView* view : group)
        view->FinishEntities();
    for (CView* view : group)
        if (std::find(loadedViews.begin(), loadedViews.end(), view) != loadedViews.end()) {
            LogEvent("view", "OnLoad %s", view->GetName().c_str());
            view->CallScript("OnLoad", "", "");
        }
    LogEvent("view", "group %s: %s", name.c_str(), Joined(loadedViews).c_str());
}

void CQuest::UnloadGroupView(CView* view)
{
    // The current view leaves the scene's windows, a close-up its popup: the view is deleted now.
    if (TWindow* parent = view->GetParent())
        parent->RemoveChild(view);
    auto it = namedAssets.find(view->GetName());
    // The asset manager's layer cache keeps the picture for the next build.
    if (it != namedAssets.end() && it->second == view->GetPicture())
        namedAssets.erase(it);
    // Its destructor clears the current-view pointer: the caller sets the next one.
    delete view;
}

void CQuest::StoreUnloadedView(CView* view)
{
    const std::string name = view->GetName();
    auto it = viewDefs.find(name);
    if (it == viewDefs.end())
        return;
    TProfileStore* store = ProfileStore();
    const std::string user = store ? store->GetCurrentUser() : std::string();
    if (!view->GetValue("deleted").empty()) {
        // Dropped for good: a one-byte mark where the view's state was, and its values kept apart.
        viewDefs.erase(it);
        deletedViews.insert(name);
        TXmlNode values("VALUELIST");
        view->SaveProperties(values);
        values.Flush();
        if (store) {
            store->SetBinary(name, "0", 1, user);
            std::vector<uint8_t> image = values.GetImage();
            store->SetBinary(name + "_values", image.data(), static_cast<uint32_t>(image.size()), user);
        }
        return;
    }
    auto saved = std::make_unique<TXmlNode>(view->GetKind());
    view->Save(*saved);
    saved->Flush();
    it->second = std::move(saved);
}

void CQuest::SetCurrentView(IView* shown)
{
    if (currentPanel)
        RemoveChild(currentPanel);
    // Every view of the scene is a CView.
    CView* view = SafeCast<CView>(shown);
    currentView = view;
    if (view) {
        const std::string name = view->GetName();
        // The main menu's views are no place of the player's game.
        TProfileStore* store = SafeCast<Menu>(this) ? nullptr : ProfileStore();
        if (store)
            store->SetString("cur_view", name, store->GetCurrentUser());
        SetViewMusic(name);
        view->OnOpen();
        AddChild(view);
        currentPanel = SafeCast<CHogView>(view) ? static_cast<TWindow*>(hiddenPanel) : inventoryPanel;
        if (store)
            store->SetString("curView", name);
    }
    if (currentPanel) {
        AddChild(currentPanel);
        currentPanel->BringToFront();
        currentPanel->Update(0);
    }
}

void CQuest::SetViewMusic(const std::string& name)
{
    CMusicPlayer* music = MusicPlayer();
    if (!music)
        return;
    TWindow* top = WindowManager ? WindowManager->TopWindow() : nullptr;
    if (SafeCast<Menu>(top)) {
        music->StopAll();
        music->SetBack(name + "_back");
        music->SetEvents(name + "_events");
        music->PlayMusic(CurrentMusicList());
        music->Resume();
        return;
    }
    // A stopped player (a video plays) is left alone: RestoreMusic restarts it.
    if (music->IsStopped())
        return;
    if (SafeCast<Menu>(this))
        music->StopAll();
    music->SetBack(name + "_back");
    music->SetEvents(name + "_events");
    music->Resume();
}

void CQuest::RestoreMusic()
{
    CMusicPlayer* music = MusicPlayer();
    if (!music || !currentView)
        return;
    const std::string name = currentView->GetName();
    music->SetBack(name + "_back");
    music->SetEvents(name + "_events");
    music->PlayMusic(CurrentMusicList());
    music->Resume();
    LogEvent("music", "restored for %s", name.c_str());
}

std::string CQuest::CurrentMusicList() const
{
    TProfileStore* store = ProfileStore();
    return store ? store->GetString("cur_music", "past", store->GetCurrentUser()) : std::string("past");
}

std::vector<std::string> ViewGroupNames(const std::string& name, TXmlNode* definition)
{
    std::vector<std::string> names{name};
    if (!definition)
        return names;
    TXmlNode* child = nullptr;
    definition->RestartChildren();
    while (definition->NextChild(&child)) {
        if (!child->IsName("LINKS"))
            continue;
        TXmlNode* link = nullptr;
        child->RestartChildren();
        while (child->NextChild(&link))
            if (link->IsName("VIEW"))
                names.push_back(link->GetAttribute("name"));
        break;
    }
    definition->RestartChildren();
    return names;
}
