#include "scene/IView.h"

#include <algorithm>

#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "scene/effects/CViewEffect.h"
#include "scene/entities/CAnimEntity.h"
#include "scene/entities/CBaseEntity.h"
#include "scene/entities/CStageContainer.h"
#include "ui/IQuest.h"

IView::IView() { properties["loaded"] = "true"; }

IView::~IView()
{
    // Entities before the script: their own scripts may name the view, never the reverse.
    entities.clear();
    deletionQueue.clear();
    localEffects.Clear();
    script.reset();
    registry.ReleaseAll();
}

void IView::DrawOverlay() { localEffects.Draw(); }

void IView::Update(float dt)
{
    animator.UpdateModels(dt);
    animator.UpdateAnimations(dt);
    clickedThisFrame = false;
    // A view effect that hides the scene stops the entities; the local effects
    // (the view effect among them) go on.
    if (!IsSceneHidden()) {
        deletionQueue.clear();
        // By index: an update may add entities; one that unlinks an entity ends the loop.
        for (size_t i = 0; i < entities.size(); ++i) {
            entities[i]->Update(dt);
            if (listChanged)
                break;
        }
        listChanged = false;
    }
    localEffects.Update(dt);
}

bool IView::ViewContentAtRest() const
{
    if (!animator.IsAtRest() || clickedThisFrame || !deletionQueue.empty() || listChanged || !localEffects.Empty())
        return false;
    if (!IsSceneHidden())
        for (const auto& entity : entities)
            if (!entity->IsAtRest())
                return false;
    return true;
}

bool IView::OnMouseUp(int, int) { return true; }

void IView::AddEntity(CBaseEntity* entity)
{
    if (!entity)
        return;
    if (openBuilds > 0) {
        entities.emplace_back(entity);
        unsortedAdds = true;
        return;
    }
    // The same order as appending and sorting the whole list again: when the
    // list is in order, the stable sort would only move the newcomer behind
    // every entity that does not come after it. Levels may have changed since
    // the last sort, so a list out of order is sorted whole as before.
    const auto less = [](const auto& a, const auto& b) { return CompareEntityLayers(a.get(), b.get()); };
    if (!std::is_sorted(entities.begin(), entities.end(), less)) {
        entities.emplace_back(entity);
        SortEntities();
        return;
    }
    std::unique_ptr<CBaseEntity> owned(entity);
    entities.insert(std::upper_bound(entities.begin(), entities.end(), owned, less), std::move(owned));
}

CBaseEntity* IView::FindEntity(const std::string& id)
{
    // A match inside an earlier stage container wins over a later direct one.
    for (const auto& entity : entities) {
        if (entity->GetId() == id)
            return entity.get();
        if (auto* stages = SafeCast<CStageContainer>(entity.get()))
            if (CBaseEntity* found = stages->FindEntity(id))
                return found;
    }
    return nullptr;
}

bool IView::CallScript(const std::string& name, const std::string& first, const std::string& second)
{
    // Only a function the text defines is called: calling anything else is a script error, which ends the game.
    if (scriptText.find("function " + name + "(") == std::string::npos || !script || !script->pool)
        return false;
    if (!first.empty())
        script->pool->PushArg(first);
    if (!second.empty())
        script->pool->PushArg(second);
    return script->pool->Call(name, true) == "true";
}

void IView::FinishEntities()
{
    // Collected first: a finish may call scripts that change the list.
    std::vector<TSafePointer<CBaseEntity*>> animated;
    for (const auto& entity : entities)
        if (SafeCast<CAnimEntity>(entity.get()))
            animated.emplace_back(entity.get());
    for (const TSafePointer<CBaseEntity*>& entity : animated)
        if (auto* a = SafeCast<CAnimEntity>(entity.GetRaw()); a && a->GetValue("finished") == "true")
            a->FinishNow();
}

void IView::DrawView()
{
    if (IsSceneHidden())
        return;
    bool backgroundDrawn = false;
    for (const auto& entity : entities) {
        if (!backgroundDrawn && entity->GetLevel() > backgroundLevel) {
            animator.Render();
            backgroundDrawn = true;
        }
        if (!entity->IsHiddenByValue())
            entity->Draw();
    }
    if (!backgroundDrawn)
        animator.Render();
}

void IView::SetValue(const std::string& key, const std::string& value) { properties[key] = value; }

std::string IView::GetValue(const std::string& key) const
{
    auto it = properties.find(key);
    return it == properties.end() ? std::string() : it->second;
}

void IView::SaveProperties(TXmlNode& element)
{
    for (const auto& [key, value] : properties)
        element.AddAttribute(key, value);
}

void IView::OnOpen()
{
    LogEvent("view", "open %s", GetName().c_str());
    CallScript("OnOpen", "", "");
}

void IView::OnClose()
{
    LogEvent("view", "close %s", GetName().c_str());
    CallScript("OnClose", "", "");
}

void IView::SortEntities()
{
    std::stable_sort(entities.begin(), entities.end(),
                     [](const auto& a, const auto& b) { return CompareEntityLayers(a.get(), b.get()); });
    unsortedAdds = false;
}

void IView::RemoveEntity(CBaseEntity* entity)
{
    if (std::unique_ptr<CBaseEntity> owned = DetachEntity(entity))
        deletionQueue.push_back(std::move(owned));
}

std::unique_ptr<CBaseEntity> IView::DetachEntity(CBaseEntity* entity)
{
    auto it = std::find_if(entities.begin(), entities.end(), [&](const auto& e) { return e.get() == entity; });
    if (it == entities.end())
        return nullptr;
    std::unique_ptr<CBaseEntity> owned = std::move(*it);
    entities.erase(it);
    listChanged = true;
    return owned;
}

std::vector<std::unique_ptr<CBaseEntity>> IView::DetachEntities(const std::unordered_set<const CBaseEntity*>& which)
{
    std::vector<std::unique_ptr<CBaseEntity>> out;
    if (which.empty())
        return out;
    // The staying entities close up behind the ones taken, keeping their order.
    auto kept = entities.begin();
    for (auto& entity : entities) {
        if (which.count(entity.get())) {
            out.push_back(std::move(entity));
        } else {
            if (&*kept != &entity)
                *kept = std::move(entity);
            ++kept;
        }
    }
    entities.erase(kept, entities.end());
    if (!out.empty())
        listChanged = true;
    return out;
}

std::unique_ptr<CBaseEntity> IView::ReleaseEntity(CBaseEntity* entity)
{
    if (entity && quest && entity == quest->GetHandItem())
        return quest->ClearHand();
    return DetachEntity(entity);
}

TEntityBuild::TEntityBuild(IView& view_) : view(view_) { ++view.openBuilds; }

TEntityBuild::~TEntityBuild()
{
    if (--view.openBuilds == 0 && view.unsortedAdds)
        view.SortEntities();
}

bool CompareEntityLayers(CBaseEntity* a, CBaseEntity* b)
{
    if (!a || !b)
        return false;
    if (a->GetLevel() != b->GetLevel())
        return a->GetLevel() < b->GetLevel();
    return a->GetSubLevel() < b->GetSubLevel();
}
