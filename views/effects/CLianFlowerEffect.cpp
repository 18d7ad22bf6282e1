/*
 * Replaces the particle source of an effects file with one that picks random points on a sprite.
 * The effect builds the source, hands its ownership to the emitter and then only advances the
 * animator until the system is empty. The sprite is watched, not owned, so the source can outlive
 * it.
 */
#include "views/effects/CLianFlowerEffect.h"

#include <memory>

#include "animation/CAnimator.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/TMath.h"
#include "engine/util/TRandom.h"
#include "scene/particles/CParticleEmitter.h"
#include "scene/particles/CParticleSystem.h"

CParticleGizmoAnimSprite::CParticleGizmoAnimSprite(const std::string& name, CParticleSystem* system,
                                                   CSpriteAnimModel* shapeSprite, void* companion_)
    : CParticleGizmo(name, system), companion(companion_), shape(shapeSprite)
{
}

TVec2 CParticleGizmoAnimSprite::GetRandomPoint()
{
    auto* sprite = SafeCast<CSpriteAnimModel>(shape.GetRaw());
    if (!sprite)
        return TVec2(-1, -1);
    // Each try draws a new point and reads the sprite's position, scale and size again, so the
    // points follow a moving or growing sprite.
    for (int i = 0; i < kMaxTries; ++i) {
        const float w = static_cast<float>(sprite->GetWidth()), h = static_cast<float>(sprite->GetHeight());
        const float s = sprite->scale.Get();
        const TVec2 at = sprite->pos.Get();
        const float r1 = static_cast<float>(EngineRand()) / kRandMax;
        const float r2 = static_cast<float>(EngineRand()) / kRandMax;
        // The box is centred on the sprite's position: at x = 100, width 80 and scale 0.5 it
        // starts at 80, and a random share of 0.5 gives 100.
        const float x = at.x + r1 * w * s - w * s * 0.5f;
        const float y = at.y + r2 * h * s - h * s * 0.5f;
        const TVec2 point(static_cast<float>(TruncToInt(x)), static_cast<float>(TruncToInt(y)));
        // The same truncated coordinates are tested and returned, so an accepted point is exactly
        // the one whose alpha was checked. With alphaTest off the first try is accepted.
        if (!alphaTest || sprite->TestAlpha(TPoint(TruncToInt(x), TruncToInt(y)), minAlpha))
            return point;
    }
    return TVec2(-1, -1);
}

CLianFlowerEffect::CLianFlowerEffect(CSpriteAnimModel* shape, void* companion_) : companion(companion_)
{
    Start(kDefaultFile, shape, 30);
}

CLianFlowerEffect::CLianFlowerEffect(void* companion_, const std::string& file, CSpriteAnimModel* shape)
    : companion(companion_)
{
    Start(file, shape, 10);
}

CLianFlowerEffect::~CLianFlowerEffect() { delete animator; }

void CLianFlowerEffect::Start(const std::string& file, CSpriteAnimModel* shape, int minAlpha)
{
    animator = new CAnimator();
    animator->Load(file, false);
    animator->SetAnimation("start");
    system = SafeCast<CParticleSystem>(animator->GetModel("part1"));
    if (!system || !system->GetEmitter()) {
        LogError("%s: no particle system part1: the effect ends at once", file.c_str());
        // Clearing the pointer also covers a system that has no emitter, so GetShape may use the
        // emitter without a check of its own.
        system = nullptr;
        SetDone();
        return;
    }
    // The file's own source gives way to the sprite's shape.
    auto gizmo = std::make_unique<CParticleGizmoAnimSprite>("animSprite", system, shape, companion);
    // The threshold must be set before the move below, after which the emitter owns the gizmo and
    // this pointer is empty.
    gizmo->minAlpha = minAlpha;
    system->GetEmitter()->SetSource(std::move(gizmo));
    LogEvent("effect", "CLianFlowerEffect %s", file.c_str());
}

CParticleGizmoAnimSprite* CLianFlowerEffect::GetShape() const
{
    return system ? SafeCast<CParticleGizmoAnimSprite>(system->GetEmitter()->GetSource()) : nullptr;
}

void CLianFlowerEffect::Update(float dt)
{
    animator->UpdateModels(dt);
    animator->UpdateAnimations(dt);
    if (!system || system->IsEmpty())
        SetDone();
}

void CLianFlowerEffect::Draw() { animator->Render(); }
