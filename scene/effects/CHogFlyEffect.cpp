/*
 * Two effects for a found item: one keeps drawing its top parts for as long as it counts as found,
 * the other moves a particle source along a Bezier curve and then collects the item. Both hold the
 * item through a safe pointer and fetch it anew at each use, because it can be deleted between
 * frames. In the flight, the landing, a particle system without particles and OnFinish all lead to
 * Arrive, whose flag lets the end action run once.
 */
#include "scene/effects/CHogFlyEffect.h"

#include "animation/CAnimator.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "scene/IView.h"
#include "scene/entities/CHogItem.h"
#include "scene/particles/CParticleEmitter.h"
#include "scene/particles/CParticleGizmo.h"
#include "scene/particles/CParticleSystem.h"
#include "ui/IQuest.h"

// ---- CHogDoneEffect ----

CHogDoneEffect::CHogDoneEffect(CBaseEntity* found) : item(std::make_unique<TSafePointer<CBaseEntity*>>(found)) {}

void CHogDoneEffect::Draw()
{
    if (auto* hog = SafeCast<CHogItem>(item->GetRaw()))
        hog->RenderTopParts();
}

void CHogDoneEffect::Update(float)
{
    auto* hog = SafeCast<CHogItem>(item->GetRaw());
    if (!hog || !hog->IsFound())
        SetDone();
}

// ---- CHogFlyEffect ----

CHogFlyEffect::CHogFlyEffect(CBaseEntity* flying, float sx, float sy, float ex, float ey)
    : animator(std::make_unique<CAnimator>()), item(flying)
{
    animator->Load("effects/hog_fly_effect.xml", false);
    // Each inner point shares its x with the nearer end, so the trail leaves and arrives
    // vertically: from (200, 300) to (600, 50) they are (200, 400) and (600, -50).
    curve.p0 = TVec2(sx, sy);
    curve.p1 = TVec2(sx, sy + kCurveOffset);
    curve.p2 = TVec2(ex, ey - kCurveOffset);
    curve.p3 = TVec2(ex, ey);
    particles = SafeCast<CParticleSystem>(animator->GetModel("part1"));
    if (!particles)
        LogErrorOnce("effects/hog_fly_effect.xml: no particle system \"part1\": a found item is counted at once");
    PlaceSource(curve.p0);
}

CHogFlyEffect::~CHogFlyEffect() = default;

void CHogFlyEffect::PlaceSource(const TVec2& p)
{
    CParticleEmitter* emitter = particles ? particles->GetEmitter() : nullptr;
    if (CParticleGizmo* source = emitter ? emitter->GetSource() : nullptr)
        source->SetPos(p.x, p.y);
}

void CHogFlyEffect::Draw() { animator->Render(); }

void CHogFlyEffect::Update(float dt)
{
    animator->UpdateModels(dt);
    animator->UpdateAnimations(dt);
    if (!particles || particles->GetParticleCount() == 0) {
        SetDone();
        Arrive();
    }
    // elapsed grows only at the end of the update, so the first one places the source at the
    // start; 0.75 s gives the curve's middle parameter, 0.5.
    if (elapsed <= kFlightSeconds) {
        TVec2 p;
        CubicBezierPoint(p, curve, elapsed / kFlightSeconds);
        PlaceSource(p);
    } else if (!finished) {
        if (particles)
            particles->StopEmission();
        Arrive();
    }
    elapsed += dt;
}

void CHogFlyEffect::OnFinish() { Arrive(); }

void CHogFlyEffect::Arrive()
{
    if (finished)
        return;
    // Set before Collect, so that a call coming back here from the quest returns at once.
    finished = true;
    CBaseEntity* found = item.GetRaw();
    if (!found)
        return;
    const std::string id = found->GetId();
    IView* view = found->GetOwner();
    IQuest* quest = view ? view->GetQuest() : nullptr;
    if (auto* hog = SafeCast<CHogItem>(found))
        hog->SetFound(false);
    if (quest)
        quest->Collect(id);
    // Counting runs the panel's scripts, which may delete the item.
    found = item.GetRaw();
    if (!found)
        return;
    found->SetValue("animation", "");
    found->SetValue("del", "true");
    // A view may keep its collected items in place (a scene played in turns).
    if (view && view->GetValue("paralel") == "false" && view->GetValue("not_delete") == "true")
        return;
    // An item in the hand is released through the quest, so the view's RemoveEntity is skipped.
    if (quest && quest->GetHandItem() == found) {
        quest->ClearHand().reset();
        return;
    }
    if (view)
        view->RemoveEntity(found);
}
