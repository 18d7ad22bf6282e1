// The game scene's share of loading a quest: its description files, the
// view definitions (the player's saved view elements in place of the files'),
// the view to start in, the items the command line puts into the inventory
// and the hint points. The order of the whole load is CQuest::Load's.
#include "engine/app/TAppParams.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/SBinary.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "quest/CQuest.h"
#include "quest/CQuestPanel.h"
#include "quest/ICollectPanel.h"
#include "quest/QuestFiles.h"
#include "quest/ViewFactoryTable.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "ui/dialogs/TDialog.h"
#include "views/CView.h"

namespace {
std::string CurrentPlayer()
{
    TProfileStore* store = ProfileStore();
    return store ? store->GetCurrentUser() : std::string();
}

// A file that is missing is no error here: it reads as one without elements.
void LoadIfPresent(const std::string& file, TXmlNode& root)
{
    if (HasDescription(file))
        LoadXmlNode(file, root);
}
} // namespace

void CQuest::LoadQuestFiles(const std::string& name)
{
    TXmlNode loc;
    LoadIfPresent(kQuestLocFile, loc);
    const std::string locView = ReadStartView(loc);
    if (TLayeredImage* icons = AssetManager() ? AssetManager()->GetLayers(kQuestIconFolder) : nullptr) {
        if (HasDescription(std::string(kQuestIconFolder2) + "layers.xml"))
            icons->Load(kQuestIconFolder2);
        AddAsset("icon", icons);
    }
    const std::string player = CurrentPlayer();
    for (int index = 0; index < kMaxQuestParts; ++index) {
        const std::string file = QuestPartFile(name, index);
        if (!HasDescription(file))
            break;
        TXmlNode part;
        LoadXmlNode(file, part);
        SQuestPartReader reader;
        reader.script = [this](const std::string& text) { SetScriptText(text); };
        reader.view = [this, &player](const std::string& view, TXmlNode& element) {
            DefineView(player, view, element);
        };
        ReadQuestPart(part, reader);
    }
    ChooseStart(player, locView);
    LogEvent("event", "quest %s: %zu views defined, start in \"%s\"", name.c_str(), viewDefs.size(),
             startView.c_str());
}

void CQuest::DefineView(const std::string& player, const std::string& view, TXmlNode& element)
{
    TProfileStore* store = ProfileStore();
    SBinary* saved = store ? store->FindBinary(view, player) : nullptr;
    if (!saved) {
        AddViewDef(view, element);
        return;
    }
    // The deleted marker is told from a saved element by its size alone.
    if (saved->GetSize() == 1) {
        deletedViews.insert(view);
        return;
    }
    if (saved->GetSize() == 0)
        return;
    TXmlNode image(*saved);
    if (!image.IsValid()) {
        // A damaged block must not lose the view: the quest file's element stands in.
        LogError("quest: the saved view %s of %s is damaged: its quest file element is used", view.c_str(),
                 player.c_str());
        AddViewDef(view, element);
        return;
    }
    AddViewDef(view, image);
}

void CQuest::ChooseStart(const std::string& player, const std::string& locView)
{
    TProfileStore* store = ProfileStore();
    const std::string force = store ? store->GetString("cur_view_force", "", player) : std::string();
    const std::string current = store ? store->GetString("cur_view", "", player) : std::string();
    const SStartChoice choice = ChooseStartView(locView, force, current, GetParam("cmd"));
    if (choice.forceUsed && store)
        store->SetString("cur_view_force", "", player);
    startView = choice.view;
    startItems = choice.items;
    if (startView.empty() || (force.empty() && current.empty()))
        return;
    // A saved view the quest no longer defines, or a puzzle (opened over a
    // location, never one itself), would leave the game with no location and
    // lose the inventory at the next save: the player starts in the start view.
    TXmlNode* definition = FindViewDef(startView);
    const SViewMaker* row = definition ? FindViewMaker(definition->GetName()) : nullptr;
    if (row && !row->puzzle)
        return;
    const std::string fallback = ChooseStartView(locView, "", "", GetParam("cmd")).view;
    LogError("quest: %s's saved view \"%s\" is %s: starting in \"%s\"", player.c_str(), startView.c_str(),
             definition ? "a puzzle" : "not defined", fallback.c_str());
    startView = fallback;
}

bool CQuest::PutIntoInventory(TXmlNode& element)
{
    CQuestPanel* panel = GetInventoryPanel();
    ICollectPanel* strip = panel ? panel->GetCollectPanel() : nullptr;
    if (!currentView || !strip)
        return false;
    currentView->CreateEntity(element);
    auto* entity = SafeCast<CEntity>(currentView->FindEntity(element.GetAttribute("id")));
    std::unique_ptr<CBaseEntity> owned = entity ? currentView->DetachEntity(entity) : nullptr;
    if (!owned)
        return false;
    entity->SetOwner(nullptr);
    if (CVisual* visual = entity->GetVisual(); visual && !visual->GetEntityTexture()) {
        visual->ResetAnimator();
        TLayeredImage* icons = FindAsset("icon");
        visual->SetTextureRegion(icons ? icons->FindRegion("ph") : nullptr, "icons!ph", "entity");
    }
    std::unique_ptr<CEntity> item(static_cast<CEntity*>(owned.release()));
    if (!strip->AddItem(item.get()) || !strip->ReturnToPlace(item)) {
        LogError("quest: no inventory place for %s", element.GetAttribute("id").c_str());
        return false;
    }
    return true;
}

void CQuest::PutStartItems()
{
    TLayeredImage* icons = FindAsset("icon");
    for (const std::string& name : startItems) {
        TXmlNode element("ENTITY");
        element.AddAttribute("id", name);
        element.AddAttribute("defModel", CommandItemModel(icons, name));
        element.Flush();
        if (PutIntoInventory(element))
            LogEvent("quest", "command line item %s", name.c_str());
    }
    startItems.clear();
}

void CQuest::LoadHintPoints()
{
    TXmlNode hints;
    LoadIfPresent(kQuestHintFile, hints);
    ReadHintPoints(hints, hintPoints);
}
