/*
 * Drives an entity's animation from start to end and tells the script when it is over.
 * PlayAnimation selects an animation and resets the stored state, BeginAnimation sets playing, and
 * from then on Update advances the visual until it stops and OnAnimationFinished runs. The play
 * state lives both in the playing flag and in string values, from which RestoreAnimation resumes
 * it. Carried entities are owned in a map by id until they go back to the hand or to their view.
 */
#include "scene/entities/CAnimEntity.h"

#include "animation/CHighlight.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/StringUtil.h"
#include "scene/IView.h"
#include "scene/dynamic/CDynamicObject.h"
#include "scene/entities/CAnimVisual.h"
#include "scene/entities/CTutorEntity.h"
#include "ui/IQuest.h"

CAnimEntity::CAnimEntity(const std::string& entityId, IView* owner, CVisual* visual)
    : CEntity(entityId, owner, visual)
{
    kind = "ANIM";
    quest = owner ? owner->GetQuest() : nullptr;
}

CAnimEntity::~CAnimEntity()
{
    // The glow goes before the visual whose objects draw it.
    highlight.reset();
    attached.clear();
}

CAnimVisual* CAnimEntity::AnimVisual() const { return SafeCast<CAnimVisual>(visual.get()); }

CDynamicObject* CAnimEntity::AnimModel() const
{
    auto* max = SafeCast<CMaxVisual>(visual.get());
    return max ? max->FindDynamic("anim") : nullptr;
}

// ---- input ----

bool CAnimEntity::OnClick(int x, int y)
{
    if (CTutorEntity::IsBlocked(id) || !CanBreak())
        return false;
    return CEntity::OnClick(x, y);
}

bool CAnimEntity::OnHover(int, int, int x, int y)
{
    // Bounds with equal left and right count as not set, as after TakeBounds without a model;
    // then, or when "area" has a value, HitTest decides. The right and bottom edges are outside:
    // with left 10 and right 20, x = 19 hits and x = 20 does not.
    const bool boundsSet = bounds.right != bounds.left;
    const bool hit = boundsSet && GetValue("area").empty()
                         ? bounds.left <= x && x < bounds.right && bounds.top <= y && y < bounds.bottom
                         : HitTest({x, y});
    hover = hit;
    UpdateShineEffects(hit);
    // hovered keeps the last answer, so the glow is switched only when the mouse enters or leaves,
    // not on each call.
    if (hit && !hovered) {
        hovered = true;
        if (highlight && !playing)
            highlight->SetLit(true);
    } else if (!hit && hovered) {
        hovered = false;
        if (highlight)
            highlight->SetLit(false);
    }
    return hit;
}

bool CAnimEntity::CanBreak()
{
    if (!playing)
        return true;
    CAnimVisual* v = AnimVisual();
    return (v && v->IsLooping()) || GetValue("allow_break") == "true";
}

void CAnimEntity::ShowShine(bool show)
{
    // Only switching on is refused while playing; switching off still reaches the base class.
    if (show && playing)
        return;
    CEntity::ShowShine(show);
}

// ---- playing ----

bool CAnimEntity::IsAnimating()
{
    CAnimVisual* v = AnimVisual();
    return v && v->IsPlaying();
}

namespace {
// The value "speed", the playback speed factor, read as the element's speed is.
float SpeedValue(CBaseEntity& entity) { return ReadAnimSpeed(entity.GetId(), entity.GetValue("speed")); }
} // namespace

void CAnimEntity::BeginAnimation()
{
    // Set even without a CAnimVisual: if there is another kind of visual, the next Update finds
    // nothing animating and finishes at once.
    playing = true;
    CAnimVisual* v = AnimVisual();
    if (!v)
        return;
    if (!GetValue("speed").empty())
        v->SetSpeed(SpeedValue(*this));
    SetValue("loop", v->IsLooping() ? "true" : "false");
}

void CAnimEntity::PlayAnimation(const std::string& name)
{
    CAnimVisual* v = AnimVisual();
    // A loop is not replaced; StopLoop has to be called first.
    if (!v || v->IsLooping())
        return;
    CDynamicObject* anim = AnimModel();
    const CDynAnimation* current = anim ? anim->GetCurrentAnimation() : nullptr;
    // Cutting off a running animation still finishes it, so carried entities go back and the
    // script hears of it. This comes before PlayDynAnimation, while the visual still has the old
    // animation's name for OnComplete. It also clears playing, so BeginAnimation must follow
    // before Update advances the new animation. A loop already told to stop is replaced without
    // this step.
    if (playing && !(current && current->stopLoop))
        OnAnimationFinished();
    v->PlayDynAnimation(name, false);
    // Read back from the visual instead of taken from the argument; ReverseAnimation compares this
    // value and RestoreAnimation plays it.
    SetValue("animation", v->GetAnimationName());
    SetValue("finished", "false");
    SetValue("oncomplete_done", "false");
    // Without a speed the visual keeps its pace.
    if (!GetValue("speed").empty())
        v->SetSpeed(SpeedValue(*this));
    if (auto* max = SafeCast<CMaxVisual>(v))
        max->SetReverse(false);
    SetValue("reverse", "");
    TakeBounds();
    SetValue("loop", v->IsLooping() ? "true" : "false");
}

// Stops the loop but does not call OnAnimationFinished itself. While playing, the next Update that
// finds the visual stopped does so, also after finish has moved the visual to its end.
void CAnimEntity::StopLoop(bool finish)
{
    CAnimVisual* v = AnimVisual();
    if (!v)
        return;
    v->StopLoop();
    SetValue("loop", "false");
    if (finish)
        v->FinishAnimation();
}

void CAnimEntity::Update(float dt)
{
    if (playing && visual) {
        visual->Update(dt);
        // Asked after the visual has advanced, so the finish falls into the same frame as the last
        // step.
        if (!IsAnimating())
            OnAnimationFinished();
    }
    if (highlight)
        highlight->Update(dt);
}

void CAnimEntity::OnAnimationFinished()
{
    // Cleared before the script is called, so that OnComplete finds the entity idle with its
    // carried entities given back, and can start the next animation.
    playing = false;
    ReleaseAttached(false);
    SetValue("finished", "true");
    if (GetValue("oncomplete_done") != "true") {
        // Set before the call: if the script finishes the same animation again from inside
        // OnComplete, it is not called a second time.
        SetValue("oncomplete_done", "true");
        CAnimVisual* v = AnimVisual();
        CallScript("OnComplete", v ? v->GetAnimationName() : GetValue("animation"), "");
    }
}

// Finishes within this call instead of on the next Update. A loop is left alone; it has to be
// stopped first.
void CAnimEntity::FinishNow()
{
    CAnimVisual* v = AnimVisual();
    if (!v || v->IsLooping())
        return;
    v->FinishAnimation();
    OnAnimationFinished();
}

// Each call turns the direction round: the first stores "true" in "reverse", the second clears it
// and runs forward again. A name other than the stored "animation" changes nothing.
// "oncomplete_done" is not reset, so a reversed run whose forward run was already reported ends
// without another OnComplete.
void CAnimEntity::ReverseAnimation(const std::string& name)
{
    if (GetValue("animation") != name)
        return;
    if (GetValue("finished") == "true")
        SetValue("finished", "false");
    auto* max = SafeCast<CMaxVisual>(visual.get());
    const bool forward = GetValue("reverse").empty();
    if (max)
        max->SetReverse(forward);
    SetValue("reverse", forward ? "true" : "");
    playing = true;
}

void CAnimEntity::RestoreAnimation()
{
    CAnimVisual* v = AnimVisual();
    if (!v)
        return;
    // Without a stored name the visual's current animation is adopted, so that the call below has
    // a name to play.
    if (GetValue("animation").empty())
        SetValue("animation", v->GetAnimationName());
    // The animation is held on its first frame; only the loop case below sets it running.
    v->PlayDynAnimation(GetValue("animation"), true);
    // A looping animation that ran when the game was saved runs again.
    if (GetValue("loop") == "true" && GetValue("finished") != "true")
        BeginAnimation();
    SetValue("reverse", "");
    TakeBounds();
}

void CAnimEntity::TakeBounds()
{
    CDynamicObject* anim = AnimModel();
    bounds = anim ? anim->GetBounds("", false) : TRect();
}

void CAnimEntity::LoadLight(TXmlNode& element)
{
    const std::string maxLight = element.GetAttribute("max_light");
    CDynamicObject* anim = AnimModel();
    if (element.GetAttribute("light") != "true" || maxLight.empty() || !anim)
        return;
    // The entity owns the glow and the model gets only a raw pointer to it.
    SetHighlight(NewHighlight(element));
    anim->AttachHighlight(highlight.get());
}

void CAnimEntity::SetHighlight(std::unique_ptr<CHighlight> light) { highlight = std::move(light); }

std::unique_ptr<CHighlight> CAnimEntity::NewHighlight(TXmlNode& element) const
{
    auto number = [&](const char* key, SNumberRange range, double fallback) {
        const std::string text = element.GetAttribute(key);
        return static_cast<float>(text.empty() ? fallback : ReadNumber("entity", GetId(), key, text, range));
    };
    return std::make_unique<CHighlight>(number("max_light", kSizeRange, 0), number("incr", kTimeRange, 0.5),
                                        number("decr", kTimeRange, 0.5));
}

// ---- carried entities ----

void CAnimEntity::AttachEntity(CBaseEntity* entity)
{
    if (!entity)
        return;
    std::unique_ptr<CBaseEntity> owned;
    // Asked before the entity is taken out of its list, because ReleaseAttached needs this view to
    // give it back.
    IView* view = entity->GetOwner();
    const bool wasHeld = quest && quest->GetHandItem() == entity;
    if (wasHeld)
        owned = quest->ClearHand();
    else if (view)
        owned = view->DetachEntity(entity);
    // An entity that neither the hand nor a view holds has another owner to stay with.
    if (!owned)
        return;
    const std::string attachedId = entity->GetId();
    KeepAttached(std::move(owned), view);
    // Set after KeepAttached, which clears fromHand when it replaces the very entity that fromHand
    // points at.
    if (wasHeld)
        fromHand = entity;
    SetValue(attachedId, "applied");
}

void CAnimEntity::KeepAttached(std::unique_ptr<CBaseEntity> entity, IView* view)
{
    const std::string attachedId = entity->GetId();
    SAttached& slot = attached[attachedId];
    // The move below deletes an entity already stored under this id, so fromHand must not keep
    // pointing at it.
    if (slot.entity.get() == fromHand)
        fromHand = nullptr;
    slot.entity = std::move(entity);
    slot.view = view;
}

CBaseEntity* CAnimEntity::FindAttached(const std::string& attachedId) const
{
    auto it = attached.find(attachedId);
    return it == attached.end() ? nullptr : it->second.entity.get();
}

void CAnimEntity::ReleaseAttached(bool pushBack)
{
    // The map and fromHand are emptied first and the loop works on a local map, so anything called
    // while entities are given back finds none attached and cannot disturb the iteration.
    std::map<std::string, SAttached> released;
    released.swap(attached);
    CBaseEntity* held = fromHand;
    fromHand = nullptr;
    for (auto& [attachedId, slot] : released) {
        std::unique_ptr<CBaseEntity> entity = std::move(slot.entity);
        entity->SetValue("applied", "true");
        // The hand takes its item back only when it is empty: taking it would delete another.
        if (entity.get() == held && quest && !quest->GetHandItem()) {
            quest->TakeIntoHand(std::move(entity));
            if (pushBack)
                quest->PushFromHand();
            continue;
        }
        IView* view = slot.view.GetRaw();
        if (SafeCast<CEntity>(entity.get()) && view)
            view->AddEntity(entity.release());
        // Without a view to go back to, the entity ends with the animation.
    }
}

// ---- saving and snapshots ----

void CAnimEntity::Save(TXmlNode& element)
{
    // These steps come before the writing because they change what is written. A one-shot
    // animation is stored as finished, while a loop keeps "loop" at "true" so that
    // RestoreAnimation can start it again. The release empties the map, so SaveAttached adds an
    // ENTRY only for entities carried while nothing plays.
    if (playing) {
        if (CDynamicObject* anim = AnimModel())
            anim->FadeOutSounds();
        ReleaseAttached(true);
        if (GetValue("loop") != "true")
            SetValue("finished", "true");
    }
    SaveWithoutVisual(element);
    SaveAttached(element);
    element.Flush();
}

void CAnimEntity::SaveAttached(TXmlNode& element)
{
    if (attached.empty())
        return;
    TXmlNode* entry = element.AddChild("ENTRY");
    if (!entry)
        return;
    for (auto& [attachedId, slot] : attached)
        if (TXmlNode* child = entry->AddChild(slot.entity->GetKind()))
            slot.entity->Save(*child);
    entry->Flush();
}

void CAnimEntity::RenderSnapshot(TSafePointer<TTexture*>& texture, TRect& rect, TVec2& centre,
                                 const std::string& objectName)
{
    if (CDynamicObject* anim = AnimModel())
        anim->RenderToBuffer(texture, rect, centre, objectName);
}
