// What views ask of the game scene: the view factory, the cursor chosen by a
// probe, whether a probe's action still matters, the held item given back and
// the remark line.
#include <algorithm>

#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TWindowManager.h"
#include "quest/CQuest.h"
#include "quest/CQuestPanel.h"
#include "quest/ICollectPanel.h"
#include "quest/IPanel.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CTutorEntity.h"
#include "scene/entities/CVisual.h"
#include "views/CBrickGameView.h"
#include "views/CFrogsView.h"
#include "views/CHogView.h"
#include "views/CLift.h"
#include "views/CMiniGame.h"
#include "views/CMiniSimple.h"
#include "quest/ViewFactoryTable.h"
#include "views/CView.h"
#include "views/CViewLinkGraph.h"
#include "views/CWeighterView.h"
#include "views/effects/CQuestTalk.h"

CView* CQuest::CreateView(TXmlNode& definition)
{
    definition.SetChildHook("MINI", &saveCallBack);
    const std::string name = definition.GetAttribute("name");
    LoadViewLayers(definition);
    CView* view = nullptr;
    definition.RestartChildren();
    if (const SViewMaker* row = FindViewMaker(definition.GetName()))
        view = MakeViewOfRow(*row, definition, this);
    // A reader that stopped inside "MINI" must not leave new entities transient.
    TransientEntityMode = false;
    if (view)
        AddLoadedView(view);
    shotView = nullptr;
    // Queued texts run in order; one that queues another for this view runs it in the same walk.
    for (size_t i = 0; i < pendingMessages.size();) {
        if (pendingMessages[i].first != name) {
            ++i;
            continue;
        }
        const std::string text = pendingMessages[i].second;
        pendingMessages.erase(pendingMessages.begin() + static_cast<std::ptrdiff_t>(i));
        RunScriptText(text);
        i = 0;
    }
    ApplyPendingActivation(name);
    return view;
}

std::string CQuest::ChooseCursor(CBaseEntity* entity)
{
    if (!entity)
        return std::string();
    const std::string over = entity->GetValue("cursor_over");
    if (!over.empty())
        return over;
    probeLocation.clear();
    probePopup.clear();
    probeTaken.clear();
    probeCaught.clear();
    auto* e = SafeCast<CEntity>(entity);
    if (!e)
        return std::string();
    TSafePointer<CBaseEntity*> alive(e);
    probeMode = true;
    if (e->GetValue("pick") != "false" && (e->GetKind() == "ENTITY" || e->GetKind() == "ANIM"))
        e->CallScript("Pick", "", "");
    probeMode = false;
    if (!alive)
        return std::string();
    const auto chose = [e](const std::string& cursor, int shine) {
        if (shine)
            e->ShowShine(shine > 0);
        e->SetValue("auto_cursor", cursor);
        return cursor;
    };
    if (!probeLocation.empty()) {
        if (TXmlNode* def = FindViewDef(probeLocation)) {
            // Another location: "away", but the magnifier for the view "micro".
            if (def->GetAttribute("type") == "base" && !def->IsName("HOG"))
                return def->GetAttribute("name") == "micro" ? chose("lupa", 1) : chose("away", -1);
            if (!CTutorEntity::IsBlocked(e->GetId()))
                return chose("lupa", 1);
        }
    } else if (!CTutorEntity::IsBlocked(e->GetId()) && !probeTaken.empty()) {
        return chose("hand", 0);
    }
    e->ShowShine(false);
    return e->GetValue("cursor") == "six" ? "six" : std::string();
}

bool CQuest::IsProbeUseful()
{
    // A click that would reopen a view the scripts deleted leads nowhere.
    if (!probePopup.empty() && deletedViews.count(probePopup))
        return false;
    const std::string location = probeLocation;
    if (location.empty())
        return true;
    std::vector<std::string> items;
    if (CQuestPanel* inventory = GetInventoryPanel())
        if (ICollectPanel* strip = inventory->GetCollectPanel())
            strip->GetItemNames(items);
    if (CView* view = FindLoadedView(location))
        return IsLoadedViewUseful(view, items);
    TXmlNode* definition = FindViewDef(location);
    return definition && IsDefinedViewUseful(location, *definition, items);
}

bool CQuest::IsLoadedViewUseful(CView* view, const std::vector<std::string>& items)
{
    if (IsLoadedViewPending(view))
        return true;
    if (view->GetType() != "child")
        return false;
    // Close-ups that lead into one another would ask each other for ever.
    if (std::find(probedViews.begin(), probedViews.end(), view) != probedViews.end())
        return false;
    probedViews.push_back(view);
    bool useful = view->HasPickable();
    for (size_t i = 0; !useful && i < items.size(); ++i)
        useful = view->HasApplyTarget(items[i]);
    probedViews.pop_back();
    return useful;
}

bool CQuest::IsDefinedViewUseful(const std::string& name, TXmlNode& definition,
                                 const std::vector<std::string>& items)
{
    if (IsViewPending(&definition))
        return true;
    if (definition.GetAttribute("type") != "child" && !definition.IsName("HOG"))
        return false;
    if (IsViewActivated(name) || definition.GetAttribute("pickable") == "true" || definition.IsName("HOG"))
        return true;
    for (const std::string& item : items)
        if (ViewAcceptsItem(item, &definition))
            return true;
    return false;
}

namespace {
// The held item goes back into its place of the current panel's strip; false
// when the strip has no place for it. Runs in probe mode too.
bool ReturnHandToStrip(CQuest& quest)
{
    ICollectPanel* strip = quest.GetCurrentStrip();
    CBaseEntity* held = quest.GetHandItem();
    if (!strip || !SafeCast<CEntity>(held) || !strip->GetItem(held->GetId()))
        return false;
    std::unique_ptr<CBaseEntity> released = quest.ClearHand();
    std::unique_ptr<CEntity> item(static_cast<CEntity*>(released.release()));
    const std::string id = item->GetId();
    if (strip->ReturnToPlace(item)) {
        LogEvent("hand", "%s back into its place", id.c_str());
        return true;
    }
    // The place refused it after all: the hand keeps it (the hand is empty, so it is taken).
    std::unique_ptr<CBaseEntity> refused = quest.TakeIntoHand(std::move(item));
    return false;
}

// The "apply" cursor draws the held item's own picture, asked of the scene
// being played whenever the cursor mode becomes "apply".
bool HeldItemPicture(SHeldItemPicture& out)
{
    CBaseEntity* held = CurrentQuest ? CurrentQuest->GetHandItem() : nullptr;
    CVisual* visual = held ? held->GetVisual() : nullptr;
    if (!visual || !visual->GetCachedSize())
        return false;
    out.width = static_cast<int>(visual->GetCachedSize()->x);
    out.height = static_cast<int>(visual->GetCachedSize()->y);
    out.picture = visual->GetEntityTexture();
    out.noCursor = held->GetValue("cursor") == "none";
    return true;
}
} // namespace

bool CQuest::HoldsView(const IView* view) const
{
    return view && (view == currentView || view == shotView ||
                    std::find(loadedViews.begin(), loadedViews.end(), view) != loadedViews.end());
}

std::unique_ptr<CBaseEntity> CQuest::TakeIntoHand(std::unique_ptr<CBaseEntity> entity)
{
    if (!entity)
        return nullptr;
    // The item held before goes back to its strip place first; one the strip
    // has no place for goes back where PushFromHand puts it, and then the new
    // entity is not taken.
    if (handItem && !ReturnHandToStrip(*this)) {
        PushFromHand();
        return entity;
    }
    CBaseEntity* taken = entity.get();
    handItem = std::move(entity);
    SelectApplyCursor();
    if (CVisual* visual = taken->GetVisual())
        visual->SetPos(MousePos.x, MousePos.y);
    taken->Update(0);
    return nullptr;
}

void CQuest::SelectApplyCursor()
{
    if (!CursorManager)
        return;
    CursorManager->heldItemSource = &HeldItemPicture;
    if (CursorManager->GetCursorMode() != "apply")
        CursorManager->SetCursorMode("apply");
}

void CQuest::PushFromHand()
{
    if (!handItem || ReturnHandToStrip(*this))
        return;
    IView* owner = handItem->GetOwner();
    // The item may have been taken from a view that is gone since: compared, never touched.
    if (!HoldsView(owner))
        owner = nullptr;
    if (!owner)
        owner = GetPopupView();
    if (!owner)
        owner = currentView;
    if (!owner)
        return;
    if (SafeCast<CFrogsView>(owner)) {
        // A frog goes home by a click on its parent, which applies the held frog to it.
        auto* parent = SafeCast<CEntity>(FindEntity(handItem->GetValue("parent")));
        if (parent && parent->GetVisual()) {
            const TPoint at = parent->GetVisual()->GetPos();
            parent->OnClick(at.x, at.y);
        }
        return;
    }
    // A puzzle whose pieces travel through the hand takes them back itself:
    // a tower piece stays in the hand, a mushroom goes back onto its place.
    if (auto* game = SafeCast<CMiniGame>(owner); game && game->TakeBackFromHand(*handItem))
        return;
    const std::string id = handItem->GetId();
    std::string model = handItem->GetValue("defModel");
    if (model.empty())
        model = owner->GetName() + "!" + id;
    if (!probeMode) {
        // Back into its view, then onto its layer with its picture.
        std::unique_ptr<CBaseEntity> item = ClearHand();
        CBaseEntity* placed = item.get();
        if (auto* e = SafeCast<CEntity>(placed)) {
            e->SetOwner(owner);
            const size_t bang = model.find('!');
            const std::string sheet = bang == std::string::npos ? owner->GetName() : model.substr(0, bang);
            const std::string layer = bang == std::string::npos ? model : model.substr(bang + 1);
            CView* source = FindLoadedView(sheet);
            TLayeredImage* picture = source ? source->GetPicture() : FindAsset(sheet);
            if (e->GetVisual() && picture)
                BindVisualToLayer(sheet + "!" + layer, layer, picture, e->GetVisual());
        }
        owner->AddEntity(item.release());
        owner->Update(0);
        LogEvent("hand", "%s back into %s", id.c_str(), owner->GetName().c_str());
        std::string cursor = ChooseCursor(placed);
        if (cursor.empty())
            cursor = "default";
        if (CursorManager && cursor != CursorManager->GetCursorMode())
            CursorManager->SetCursorMode(cursor);
    }
    if (CBaseEntity* entity = FindEntity(id))
        entity->CallScript("OnPush", "", "");
}

void CQuest::QuestTalk(const std::string& key, const std::string&)
{
    if (probeMode || !talkFlag.empty())
        return;
    talkFlag = "true";
    LogEvent("talk", "%s", key.c_str());
    // The HUD bar owns the remark line once it exists.
    if (CurrentQuestTalk)
        CurrentQuestTalk->Say(key);
}
