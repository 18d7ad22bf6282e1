/*
 * Ties a particle animation to an entity's visual and lets the cursor mode decide when it stops.
 * The constructor reads the visual once to fill the handles of the chosen animation, so later
 * moves of the entity are not followed; Update then switches to the closing animation and ends the
 * effect.
 */
#include "views/effects/CShineEffect.h"

#include "engine/util/EventLog.h"
#include "engine/window/TCursorManager.h"
#include "scene/effects/EffectAnimation.h"
#include "scene/entities/CBaseEntity.h"
#include "scene/entities/CVisual.h"
#include "scene/particles/CParticleGizmo.h"

CShineEffect::CShineEffect(bool area, CBaseEntity* entity)
    : CScriptEffect(area ? "effects/shine_area.xml" : "effects/shine_tex.xml", "start")
{
    CVisual* visual = entity ? entity->GetVisual() : nullptr;
    LogEvent("effect", "CShineEffect %s on %s", area ? "area" : "picture", entity ? entity->GetId().c_str() : "(none)");
    if (!visual)
        return;
    if (area) {
        const TRect bounds = visual->GetBounds();
        SetVectorHandle(*animator, "part.src.top_left", static_cast<float>(bounds.left), static_cast<float>(bounds.top));
        SetVectorHandle(*animator, "part.src.bot_right", static_cast<float>(bounds.right),
                        static_cast<float>(bounds.bottom));
        return;
    }
    if (auto* source = SafeCast<CParticleGizmoTexture>(animator->GetHandle("part.src")))
        if (const TTextureRef* picture = visual->GetEntityTexture())
            source->texture = *picture;
    const TVec2 pos = DrawnPosition(*visual);
    SetVectorHandle(*animator, "pos.h", pos.x, pos.y);
}

void CShineEffect::Update(float dt)
{
    const bool magnifier = CursorManager && CursorManager->IsCursorMode("lupa");
    // The name check starts "stop" only once, as setting it each frame would begin it again. The
    // magnifier coming back does not return to "start".
    if (!magnifier && animator->GetCurrentAnimationName() != "stop")
        animator->SetAnimation("stop");
    animator->UpdateModels(dt);
    animator->UpdateAnimations(dt);
    // Having no particles ends the effect only in "stop", since "start" may have none yet.
    if (!animator->HasLiveParticles() && animator->GetCurrentAnimationName() == "stop")
        SetDone();
}
