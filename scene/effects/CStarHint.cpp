/*
 * Runs a particle effect in two phases. The constructor puts an entity's picture and position into
 * the loaded animator, then Update plays "start" until the duration has passed, switches to "stop"
 * and marks the effect done when no live particles remain. The two derived effects differ in their
 * file, duration and position rounding.
 */
#include "scene/effects/CStarHint.h"

#include <cmath>

#include "animation/CAnimator.h"
#include "engine/util/EventLog.h"
#include "scene/effects/EffectAnimation.h"
#include "scene/entities/CBaseEntity.h"
#include "scene/entities/CVisual.h"
#include "scene/particles/CParticleGizmo.h"

CStarTwinkle::CStarTwinkle(const std::string& file, float seconds, CBaseEntity* entity, bool truncate)
    : CScriptEffect(file, "start"), duration(seconds)
{
    auto* source = SafeCast<CParticleGizmoTexture>(animator->GetHandle("part.src"));
    CVisual* visual = entity ? entity->GetVisual() : nullptr;
    const TTextureRef* picture = visual ? visual->GetEntityTexture() : nullptr;
    if (!source || !picture)
        return;
    source->texture = *picture;
    TVec2 pos = DrawnPosition(*visual);
    if (truncate)
        pos = TVec2(std::trunc(pos.x), std::trunc(pos.y));
    SetVectorHandle(*animator, "pos.h", pos.x, pos.y);
    pictureTaken = true;
}

CStarTwinkle::~CStarTwinkle() = default;

void CStarTwinkle::Update(float dt)
{
    if (IsDone())
        return;
    animator->UpdateModels(dt);
    animator->UpdateAnimations(dt);
    elapsed += dt;
    // A duration of 0 is passed on the first update with a positive dt.
    if (elapsed <= duration)
        return;
    // Without this test "stop" would be set again on each later frame.
    if (animator->GetCurrentAnimationName() != "stop")
        animator->SetAnimation("stop");
    if (!animator->HasLiveParticles())
        SetDone();
}

CStarHint::CStarHint(CBaseEntity* entity) : CStarTwinkle("effects/star_hint.xml", 0, entity, false)
{
    LogEvent("effect", "CStarHint on %s", entity ? entity->GetId().c_str() : "(none)");
    if (!pictureTaken)
        SetDone();
}

CStarMark::CStarMark(CBaseEntity* lightEntity) : CStarTwinkle("effects/shine.xml", kSeconds, lightEntity, true) {}
