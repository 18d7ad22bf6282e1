#include "views/effects/CEntityMover.h"

#include <cmath>
#include <cstdlib>

#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/NumberRead.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/window/TWindowManager.h"
#include "scene/dynamic/CDynamicObject.h"
#include "scene/entities/CComplexAnimEntity.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"
#include "ui/TQuestEvent.h"
#include "views/CView.h"

int ActiveMoverCount = 0;
IMoverPanels* MoverPanels = nullptr;

namespace {
// The size of the picture an entity shows: its visual's cached size, else the
// rectangle of its entity texture; (0, 0) with neither.
TVec2 PictureSize(CEntity& entity)
{
    CVisual* visual = entity.GetVisual();
    if (!visual)
        return TVec2();
    if (const TVec2* size = visual->GetCachedSize())
        return *size;
    if (const TTextureRef* texture = visual->GetEntityTexture()) {
        const TRect r = texture->GetRect();
        return TVec2(static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top));
    }
    return TVec2();
}

TVec2 ToVec(const TPoint& p) { return TVec2(static_cast<float>(p.x), static_cast<float>(p.y)); }

TPoint VisualScreenPos(CEntity& entity)
{
    CVisual* visual = entity.GetVisual();
    return ViewPointToScreen(entity.GetOwner(), visual ? visual->GetPos() : TPoint());
}
} // namespace

CBaseEntity* FindCarriedEntity(const TEffectList& effects, const std::string& id)
{
    for (int i = 0; i < effects.Count(); ++i)
        if (auto* mover = SafeCast<CEntityMover>(effects.At(i)); mover && mover->GetCarried() &&
                                                                   mover->GetCarried()->GetId() == id)
            return mover->GetCarried();
    return nullptr;
}

TPoint ViewPointToScreen(IView* view, const TPoint& point)
{
    if (!view)
        return point;
    TPoint p = point;
    view->ViewToScreen(p);
    return TPoint(p.x + view->GetRect().left, p.y + view->GetRect().top);
}

// ---- CEntityMover ----

CEntityMover::CEntityMover(const std::string& file, IQuest* quest, CEntity* entity)
    : CScriptEffect(file, "move"), quest(quest), entity(entity)
{
    ++ActiveMoverCount;
}

CEntityMover::CEntityMover(std::unique_ptr<CEntity> flying, IQuest* quest, float width, float height)
    : CEntityMover("effects/entity_fly.xml", quest, flying.get())
{
    carried = std::move(flying);
    auto* e = static_cast<CEntity*>(carried.get());
    if (!e)
        return;
    const float s = MoverPanels ? MoverPanels->GetItemScale(e) : 1.0f;
    const TVec2 size = PictureSize(*e);
    const float sw = size.x * s, sh = size.y * s, m = std::max(sw, sh);
    TPoint start = VisualScreenPos(*e);
    const float scaleEffect =
        static_cast<float>(ReadNumber("mover", e->GetId(), "scale_effect", e->GetValue("scale_effect"), kSizeRange));
    if (scaleEffect > 0) {
        SetFunctionKey(*animator, "move", "scaling", 0, scaleEffect);
    } else if (std::fabs(static_cast<float>(MousePos.x - start.x)) > width / 2 ||
               std::fabs(static_cast<float>(MousePos.y - start.y)) > height / 2) {
        // Picked far from its picture (a large click area): the flight starts under the mouse.
        start = MousePos;
    }
    // The horizontal offset takes the larger side, the vertical one the height.
    SetFlight(start, LandingPoint(*e, m * 0.5f, sh * 0.5f));
    SetFunctionKey(*animator, "move", "scaling", 1, s);
    TakePicture(*e);
    animator->UpdateAnimations(0);
    animator->UpdateModels(0);
}

CEntityMover::CEntityMover(IQuest* quest, std::unique_ptr<CEntity> flying, CBaseEntity* source,
                           const std::string& object)
    : CEntityMover("effects/entity_fly.xml", quest, flying.get())
{
    carried = std::move(flying);
    objectName = object;
    auto* e = static_cast<CEntity*>(carried.get());
    CVisual* sourceVisual = source ? source->GetVisual() : nullptr;
    auto* mesh = sourceVisual && sourceVisual->GetAnimator()
                     ? SafeCast<CDynamicObject>(sourceVisual->GetAnimator()->GetModel("anim"))
                     : nullptr;
    if (!e || !mesh) {
        LogError("mover: %s has no mesh object %s to fly from", source ? source->GetId().c_str() : "(none)",
                 object.c_str());
        return;
    }
    sourceId = source->GetId();
    const TRect bounds = mesh->GetBounds(object, false);
    TSafePointer<TTexture*> picture;
    TRect rect;
    TVec2 centre;
    mesh->RenderToBuffer(picture, rect, centre, object);
    const int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
    const float s = MoverPanels ? MoverPanels->FitScale(static_cast<float>(w), static_cast<float>(h)) : 1.0f;
    const TVec2 size = PictureSize(*e);
    const TPoint start = ViewPointToScreen(e->GetOwner(), TPoint(bounds.left + w / 2, bounds.top + h / 2));
    SetFlight(start, LandingPoint(*e, size.x * s * 0.5f, size.y * s * 0.5f));
    SetFunctionKey(*animator, "move", "scaling", 1, s);
    if (auto* sprite = SafeCast<CSpriteAnimModel>(animator->GetModel("entity"))) {
        sprite->SetTexture(picture);
        sprite->SetSourceRect(rect.left, rect.top, rect.right, rect.bottom);
    }
    animator->UpdateAnimations(0);
    animator->UpdateModels(0);
}

TPoint CEntityMover::LandingPoint(CEntity& e, float halfWidth, float halfHeight) const
{
    const TPoint place = MoverPanels ? MoverPanels->GetItemPos(&e) : TPoint();
    const TRect panel = MoverPanels ? MoverPanels->GetPanelRect() : TRect();
    return TPoint(static_cast<int>(place.x + panel.left + halfWidth), static_cast<int>(place.y + panel.top + halfHeight));
}

CEntityMover::~CEntityMover()
{
    --ActiveMoverCount;
    entity = nullptr;
}

void CEntityMover::SetFlight(const TPoint& start, const TPoint& target)
{
    if (!SetFunctionKey(*animator, "move", "moving", 0, ToVec(start)) ||
        !SetFunctionKey(*animator, "move", "moving", 1, ToVec(target)))
        LogErrorOnce("mover: %s has no animation \"move\" with a function \"moving\" of two keys",
                     animator->GetFileName().c_str());
}

void CEntityMover::TakePicture(CEntity& e)
{
    auto* sprite = SafeCast<CSpriteAnimModel>(animator->GetModel("entity"));
    const TTextureRef* texture = e.GetVisual() ? e.GetVisual()->GetEntityTexture() : nullptr;
    if (!sprite || !texture)
        return;
    sprite->SetTexture(texture->GetTexture());
    const TRect r = texture->GetRect();
    sprite->SetSourceRect(r.left, r.top, r.right, r.bottom);
}

void CEntityMover::Draw()
{
    if (IsDone())
        return;
    CScriptEffect::Draw();
    // The object leaves its source the moment its flying copy shows.
    LeaveSource();
}

void CEntityMover::LeaveSource()
{
    if (sourceId.empty())
        return;
    // The source keeps the hidden object in its values, so it stays gone after a save.
    if (auto* source = SafeCast<CComplexAnimEntity>(quest ? quest->FindEntity(sourceId) : nullptr))
        source->SetObjectVisible(objectName, "0");
    sourceId.clear();
}

void CEntityMover::Update(float dt)
{
    animator->Update(dt);
    CAnimator::CAnim* anim = animator->GetCurrentAnimation();
    if (!anim || anim->IsPlaying())
        return;
    // The end action guards itself: the update comes back here every frame
    // until the particles of the file have died out.
    OnFinish();
    if (!animator->HasLiveParticles())
        SetDone();
}

void CEntityMover::OnFinish()
{
    if (finished)
        return;
    // A flight ended before its first draw (an item given back at once, a
    // save or a location switch in the same frame) still takes the object
    // from its source: the item is in the inventory now.
    LeaveSource();
    SetAnimatorFloat(*animator, "entity.trans", 0);
    finished = true;
    auto* e = SafeCast<CEntity>(entity.GetRaw());
    if (!e)
        return;
    entity = nullptr;
    TSafePointer<CBaseEntity*> landed(e);
    e->SetValue("draw", "true");
    e->SetValue("pick", "true");
    if (carried) {
        if (MoverPanels)
            MoverPanels->ReturnToPlace(carried);
        // No place took it: it goes back into the scene rather than being lost.
        if (carried) {
            if (IView* view = quest ? quest->GetCurrentView() : nullptr) {
                e->SetOwner(view);
                view->AddEntity(carried.release());
            } else {
                LogError("mover: no place and no view takes %s back", e->GetId().c_str());
            }
        }
    }
    if (!landed)
        return;
    const std::string id = landed->GetId(), acquire = landed->GetValue("acquire");
    landed->CallScript("OnPicked", "", "");
    if (acquire.empty())
        return;
    LogEvent("event", "acquire %s", id.c_str());
    // The location hears it (its "OnAcquireItem") in the next frame's event walk.
    if (quest)
        quest->PostEvent(TQuestEvent("acquire").Add(id), 2);
}

// ---- CHogMover ----

CHogMover::CHogMover(IQuest* quest, std::unique_ptr<CEntity> flying)
    : CEntityMover("effects/hog_fly.xml", quest, flying.get())
{
    carried = std::move(flying);
    auto* e = static_cast<CEntity*>(carried.get());
    IView* view = TargetView();
    if (!e || !view)
        return;
    const TPoint start = ViewPointToScreen(view, e->GetVisual() ? e->GetVisual()->GetPos() : TPoint());
    // The layer: the part of "defModel" after its first '!' (all of it without one), else the id.
    std::string file = e->GetValue("defModel"), layerName = e->GetId();
    if (!file.empty())
        SplitAnimatorPath(file, layerName);
    TPoint target = start;
    const TLayerItem* layer = view->GetPicture() ? view->GetPicture()->FindLayer(layerName) : nullptr;
    if (layer)
        target = ViewPointToScreen(view, TPoint((layer->right - layer->left) / 2 + layer->left,
                                                (layer->bottom - layer->top) / 2 + layer->top));
    else
        LogErrorOnce("mover: view %s has no layer %s to fly %s back to", view->GetName().c_str(), layerName.c_str(),
                     e->GetId().c_str());
    SetFlight(start, target);
    TakePicture(*e);
    Update(0);
    Update(0);
}

IView* CHogMover::TargetView() const
{
    if (!quest)
        return nullptr;
    if (IView* popup = quest->GetPopupView())
        return popup;
    return quest->GetCurrentView();
}

void CHogMover::OnFinish()
{
    if (finished)
        return;
    finished = true;
    SetAnimatorFloat(*animator, "entity.trans", 0);
    auto* e = SafeCast<CEntity>(entity.GetRaw());
    IView* view = TargetView();
    if (!e || !quest || !view || !carried)
        return;
    entity = nullptr;
    // Whatever is in the hand goes back first; then this item goes back
    // through the hand: into the view, onto its layer, where it hears "OnPush".
    quest->PushFromHand();
    e->SetOwner(view);
    // A hand that could not give its item back leaves this one in its view as it is.
    if (std::unique_ptr<CBaseEntity> refused = quest->TakeIntoHand(std::move(carried))) {
        view->AddEntity(refused.release());
        return;
    }
    quest->PushFromHand();
}

// ---- CDiaryMover ----

CDiaryMover::CDiaryMover(CEntity* e, IQuest* quest, const std::string& page)
    : CEntityMover("effects/diary_fly.xml", quest, e), page(page)
{
    if (!e)
        return;
    const TPoint start = VisualScreenPos(*e);
    if (auto* pos = SafeCast<CVectorHandle>(animator->GetHandle("pos.h")))
        pos->Set(ToVec(start));
    TakePicture(*e);
    Update(0);
    Update(0);
}

void CDiaryMover::Update(float dt)
{
    CEntityMover::Update(dt);
    if (auto* e = SafeCast<CEntity>(entity.GetRaw()); e && e->GetVisual())
        e->GetVisual()->SetFloat("entity.trans", animator->GetFloat("entity.trans"));
}

void CDiaryMover::OnFinish()
{
    if (finished)
        return;
    finished = true;
    auto* e = SafeCast<CEntity>(entity.GetRaw());
    if (!e)
        return;
    entity = nullptr;
    if (IView* owner = e->GetOwner())
        owner->DetachEntity(e).reset();
    LogEvent("event", "diary page %s", page.c_str());
    // The page joins the journal, which opens on it.
    if (quest)
        quest->AddPage(page, "true");
}
