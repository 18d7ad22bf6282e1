// The game scene's script globals for values, entities, the hand and the
// panels' items.
#include "engine/assets/TLayeredImage.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/text/CText.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TMath.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TWindowManager.h"
#include "quest/CHiddenPanel.h"
#include "quest/CQuest.h"
#include "quest/CQuestPanel.h"
#include "quest/ICollectPanel.h"
#include "quest/IPanel.h"
#include "quest/QuestSupport.h"
#include "scene/entities/CAnimEntity.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CStageContainer.h"
#include "scene/entities/CVisual.h"
#include "views/CHogView.h"
#include "views/CView.h"
#include "views/effects/CEntityMover.h"

// ---- values ----

void CQuest::SetValue(const std::string& id, const std::string& key, const std::string& value)
{
    if (probeMode)
        return;
    if (CBaseEntity* entity = FindEntity(id)) {
        entity->SetValue(key, value);
        LogEvent("value", "%s.%s = %s", id.c_str(), key.c_str(), value.c_str());
    }
}

std::string CQuest::GetValue(const std::string& id, const std::string& key)
{
    CBaseEntity* entity = FindEntity(id);
    return entity ? entity->GetValue(key) : std::string();
}

void CQuest::SetViewValue(const std::string& view, const std::string& key, const std::string& value)
{
    if (probeMode)
        return;
    if (CView* loaded = FindLoadedView(view)) {
        loaded->SetValue(key, value);
        LogEvent("value", "view %s.%s = %s", view.c_str(), key.c_str(), value.c_str());
    }
}

std::string CQuest::GetViewValue(const std::string& view, const std::string& key)
{
    if (CView* loaded = FindLoadedView(view))
        return loaded->GetValue(key);
    // A deleted view's values stay readable: the saved progress keeps them as a VALUELIST.
    TProfileStore* store = ProfileStore();
    SBinary* block = store ? store->FindBinary(view + "_values", store->GetCurrentUser()) : nullptr;
    if (!block || block->GetSize() == 0)
        return std::string();
    TXmlNode values(*block);
    return values.GetAttribute(key);
}

std::string CQuest::Exist(const std::string& id)
{
    auto* entity = SafeCast<CEntity>(FindEntity(id));
    return entity && entity->GetValue("del") != "true" ? "true" : "false";
}

std::string CQuest::GetHandName() { return handItem ? handItem->GetId() : std::string(); }

std::string CQuest::GetCurHog() { return CurrentHogTask(*this); }

// ---- entities ----

void CQuest::SetCenter(const std::string& id, const std::string& x, const std::string& y)
{
    if (probeMode)
        return;
    auto* entity = SafeCast<CEntity>(FindEntity(id));
    CVisual* visual = entity ? entity->GetVisual() : nullptr;
    if (!visual)
        return;
    const int cx = ReadWhole("script", "SetCenter", NamedAttribute(id, "x"), x, kCoordinateRange);
    const int cy = ReadWhole("script", "SetCenter", NamedAttribute(id, "y"), y, kCoordinateRange);
    entity->SetCenter(static_cast<float>(cx), static_cast<float>(cy));
    // The picture stays where it was: the position moves by the new pivot
    // against the old centre of the picture. A missing vector counts as (0, 0).
    const TVec2 size = visual->GetCachedSize() ? *visual->GetCachedSize() : TVec2(0, 0);
    const TVec2 pos = visual->GetCachedPos() ? *visual->GetCachedPos() : TVec2(0, 0);
    visual->SetPos(TruncToInt(cx + pos.x - 0.5 * size.x), TruncToInt(cy + pos.y - 0.5 * size.y));
}

void CQuest::SetText(const std::string& id, const std::string& text)
{
    if (probeMode)
        return;
    auto* entity = FindViewEntity(id);
    if (!entity)
        return;
    entity->SetValue("text", text);
    CVisual* visual = entity->GetVisual();
    if (auto* model = visual ? SafeCast<CText>(visual->GetHandle("entity")) : nullptr)
        model->SetText(text);
}

void CQuest::MoveLift(const std::string& id, const std::string& stage)
{
    if (probeMode)
        return;
    // A stage the container does not have is refused there, with a message.
    if (auto* stages = SafeCast<CStageContainer>(FindEntity(id)))
        stages->MoveToStage(stage);
}

void CQuest::PutToCont(const std::string&, const std::string&) {}

void CQuest::PlaceTo(const std::string&, const std::string&) {}

void CQuest::Show(const std::string&, const std::string&) {}

void CQuest::GlueOn(const std::string&, const std::string&) {}

std::string CQuest::RunEffect(const std::string&, const std::string&, const std::string&) { return "true"; }

void CQuest::DeleteObj(const std::string& id)
{
    if (probeMode)
        return;
    auto* entity = SafeCast<CEntity>(FindEntity(id));
    if (!entity)
        return;
    LogEvent("quest", "DeleteObj %s", id.c_str());
    TSafePointer<CBaseEntity*> alive(entity);
    // The panels let go of it first (a place deletes its item); a view unlinks
    // it now and deletes it at its next update.
    for (TWindow* window : std::initializer_list<TWindow*>{inventoryPanel, hiddenPanel}) {
        auto* panel = SafeCast<IPanel>(window);
        ICollectPanel* area = panel ? panel->GetCollectPanel() : nullptr;
        if (area && alive)
            area->RemoveItem(id, nullptr);
    }
    if (!alive)
        return;
    if (IView* view = entity->GetOwner())
        view->RemoveEntity(entity);
    if (alive && handItem.get() == entity)
        ClearHand().reset();
}

// ---- the hand ----

void CQuest::PickObj(const std::string& id, const std::string& fromEntity, const std::string& fromModel)
{
    probeTaken = "true";
    if (probeMode)
        return;
    CEntity* entity = FindViewEntity(id);
    CVisual* visual = entity ? entity->GetVisual() : nullptr;
    if (!entity)
        return;
    const TVec2 size = visual && visual->GetCachedSize() ? *visual->GetCachedSize() : TVec2(0, 0);
    // The flight carries the entity: it leaves its view (or the hand). One
    // that neither holds is not the scene's to take.
    std::unique_ptr<CBaseEntity> owned;
    if (handItem.get() == entity)
        owned = ClearHand();
    else if (IView* owner = entity->GetOwner())
        owned = owner->DetachEntity(entity);
    if (!owned) {
        LogError("quest: PickObj: %s is held by no view", id.c_str());
        return;
    }
    std::unique_ptr<CEntity> item(static_cast<CEntity*>(owned.release()));
    if (visual)
        SetInventoryIcon(*visual, id);
    CEntityMover* mover = nullptr;
    if (fromModel.empty())
        mover = new CEntityMover(std::move(item), this, size.x, size.y);
    else
        mover = new CEntityMover(this, std::move(item), SafeCast<CAnimEntity>(FindEntity(fromEntity)), fromModel);
    if (CursorManager && CursorManager->GetCursorMode() == "hand")
        CursorManager->SetCursorMode("default");
    // The entity's own effects (a tutorial arrow, a shine) end as it leaves the view.
    entity->ClearEffects();
    AddEffect(mover);
    if (CQuestPanel* inventory = GetInventoryPanel()) {
        if (ICollectPanel* strip = inventory->GetCollectPanel())
            strip->AddItem(entity);
        inventory->SlideIn();
    }
    const std::string sound = entity->GetValue("custom_sound");
    PlaySound(sound.empty() ? "pick_obj1" : sound);
    entity->SetOwner(nullptr);
    LogEvent("quest", "PickObj %s", id.c_str());
    // An item given back by an animation ("applied") arrives without its flight.
    if (entity->GetValue("applied") == "true") {
        mover->OnFinish();
        mover->SetDone();
    }
}

void CQuest::SetInventoryIcon(CVisual& visual, const std::string& id)
{
    TLayeredImage* icons = FindAsset("icon");
    if (!icons)
        return;
    // The picture's name after its sheet ("room!key" -> "key"), then the id, each also with "_c".
    const TTextureRef* picture = visual.GetEntityTexture();
    std::string name = picture ? picture->GetName() : std::string();
    const size_t bang = name.find('!');
    if (bang != std::string::npos)
        name = name.substr(bang + 1);
    for (const std::string& key : {name, name + "_c", id, id + "_c"}) {
        TTextureRegion* region = key.empty() || key == "_c" ? nullptr : icons->FindRegion(key);
        if (region) {
            visual.SetTextureRegion(region, "icon!" + region->id, "entity");
            return;
        }
    }
}

void CQuest::CatchObj(const std::string& id)
{
    probeTaken = "true";
    probeCaught = "true";
    if (probeMode)
        return;
    IView* view = nullptr;
    auto* entity = SafeCast<CEntity>(FindEntityInView(id, view));
    if (!entity)
        return;
    if (!view)
        view = shotView;
    // An entity no view holds (the held item itself, a panel's item) is not taken.
    std::unique_ptr<CBaseEntity> caught = view ? view->DetachEntity(entity) : nullptr;
    if (!caught)
        return;
    // The item held before goes back where it came from instead of being
    // dropped; one with nowhere to go leaves the game.
    if (handItem)
        PushFromHand();
    handItem = std::move(caught);
    entity->ClearEffects();
    // The caught item rides with the pointer as the inventory's items do.
    SelectApplyCursor();
    if (CVisual* visual = entity->GetVisual())
        visual->SetPos(MousePos.x, MousePos.y);
    entity->Update(0);
    LogEvent("quest", "CatchObj %s", id.c_str());
}

bool CQuest::MoveIntoView(CBaseEntity* entity, IView* view)
{
    std::unique_ptr<CBaseEntity> moved;
    if (handItem.get() == entity)
        moved = std::move(handItem);
    else if (IView* owner = entity->GetOwner())
        moved = owner->DetachEntity(entity);
    else if (ICollectPanel* strip = GetCurrentStrip(); strip && SafeCast<CEntity>(entity))
        moved = strip->TakeFromPlace(static_cast<CEntity*>(entity));
    if (!moved)
        return false;
    view->AddEntity(moved.release());
    return true;
}

void CQuest::PutObj(const std::string& id, const std::string& view, const std::string& layer)
{
    if (probeMode)
        return;
    auto* entity = SafeCast<CEntity>(FindEntity(id));
    TSafePointer<CBaseEntity*> alive(entity);
    CView* target = FindLoadedView(view);
    if (entity && target) {
        TLayeredImage* picture = target->GetPicture();
        const TLayerItem* item = !layer.empty() && picture ? picture->FindLayer(layer) : nullptr;
        if (item && entity->GetVisual()) {
            TPoint centre = item->GetCenter();
            entity->GetVisual()->SetVector("entity.pos", static_cast<float>(centre.x), static_cast<float>(centre.y));
            entity->GetVisual()->level = item->index;
            entity->Update(0);
        }
        if (MoveIntoView(entity, target)) {
            entity->SetOwner(target);
            target->Update(0);
            LogEvent("quest", "PutObj %s %s", id.c_str(), view.c_str());
        }
    }
    // Whatever else was held leaves the hand. The hand forgets an item the
    // move did not take, it does not delete it: callers may still hold it (a
    // balance pan its weights), so it goes back into the view it came from.
    std::unique_ptr<CBaseEntity> left = ClearHand();
    if (left && HoldsView(left->GetOwner()))
        left->GetOwner()->AddEntity(left.release());
    if (!alive)
        return;
    // The strip closes the gap the item leaves (its place holds nothing now),
    // and the cursor shows what the item would do where it lies.
    if (ICollectPanel* strip = GetCurrentStrip(); strip && !strip->GetItem(id))
        strip->RemoveItem(id, nullptr);
    std::string cursor = ChooseCursor(entity);
    if (cursor.empty())
        cursor = "default";
    if (CursorManager && CursorManager->GetCursorMode() != cursor)
        CursorManager->SetCursorMode(cursor);
}

void CQuest::ToDiary(const std::string& id, const std::string& second)
{
    probeTaken = "true";
    if (probeMode)
        return;
    auto* entity = FindViewEntity(id);
    if (!entity)
        return;
    entity->SetValue("pick", "false");
    LogEvent("quest", "ToDiary %s %s", id.c_str(), second.c_str());
    AddEffect(new CDiaryMover(entity, this, second));
}

// ---- the panels' items ----

void CQuest::AddItem(const std::string& id)
{
    // A probe (the cursor asking what a click would do) learns that the click
    // takes something; it must not move the item into the strip.
    probeTaken = "true";
    if (probeMode)
        return;
    CQuestPanel* panel = GetInventoryPanel();
    ICollectPanel* strip = panel ? panel->GetCollectPanel() : nullptr;
    auto* entity = SafeCast<CEntity>(FindEntity(id));
    if (!strip || !entity || !strip->AddItem(entity))
        return;
    // The strip owns its items: the entity leaves the hand or its view.
    IView* from = entity->GetOwner();
    std::unique_ptr<CBaseEntity> owned;
    if (handItem.get() == entity)
        owned = ClearHand();
    else if (from)
        owned = from->DetachEntity(entity);
    if (!owned)
        return;
    std::unique_ptr<CEntity> item(static_cast<CEntity*>(owned.release()));
    if (strip->ReturnToPlace(item)) {
        LogEvent("quest", "AddItem %s", id.c_str());
        return;
    }
    // A place that does not take the item (a full collector) leaves it where it was.
    LogError("quest: AddItem: the inventory has no place that takes %s", id.c_str());
    if (from) {
        from->AddEntity(item.release());
        return;
    }
    // The hand keeps it: an item held meanwhile goes back first, so nothing is refused.
    if (handItem)
        PushFromHand();
    if (std::unique_ptr<CBaseEntity> refused = TakeIntoHand(std::move(item)))
        LogError("quest: AddItem: %s has nowhere to go and is dropped", id.c_str());
}

void CQuest::AddHogTool(const std::string& id)
{
    if (probeMode)
        return;
    // The inventory gets the item first unless it has it; then the tool place.
    auto* inventory = SafeCast<IPanel>(inventoryPanel);
    ICollectPanel* strip = inventory ? inventory->GetCollectPanel() : nullptr;
    if (!strip || !strip->GetItem(id))
        AddItem(id);
    if (CHiddenPanel* panel = GetHiddenPanel())
        panel->AddHogTool(id);
}

void CQuest::AddHogTask(const std::string& task)
{
    // A probe (the cursor choice over an item, a hint search) starts nothing.
    if (probeMode)
        return;
    // The current hidden-object view starts the task.
    ::AddHogTask(*this, task);
}

void CQuest::Collect(const std::string& name)
{
    if (probeMode)
        return;
    LogEvent("event", "collect %s", name.c_str());
    if (CHiddenPanel* panel = GetHiddenPanel())
        panel->Collect(name);
}
