/*
 * Assembles the particle system of a hidden-object sprite, from geometry through emitter to
 * source, and draws birth points from that sprite.
 */
#include "scene/particles/CParticleGizmoHogPoint.h"

#include "animation/CHogSpriteModel.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TSprite.h"
#include "scene/particles/CParticleEmitter.h"
#include "scene/particles/CParticleSystem.h"

CParticleGizmoHogPoint::CParticleGizmoHogPoint(const std::string& name_, THogSprite* sprite_,
                                               CParticleSystem* system_)
    : CParticleGizmo(name_, system_), sprite(sprite_)
{
}

TVec2 CParticleGizmoHogPoint::GetRandomPoint()
{
    if (!sprite)
        return TVec2(-1, -1);
    TPoint p;
    sprite->RandomOpaquePoint(p);
    // The sprite's point is used as it stands; pos is not added.
    return TVec2(static_cast<float>(p.x), static_cast<float>(p.y));
}

std::unique_ptr<CAnimModel> MakeHogParticles(CHogSpriteModel& model)
{
    auto system = std::make_unique<CParticleSystem>(model.GetOwner(), "part_sys");
    system->SetGeometry(std::make_unique<CParticleGeometrySprite>(model.particleTexture, false));
    auto emitter = std::make_unique<CParticleEmitterSimple>(system.get());
    if (!model.emitterScript.empty()) {
        TXmlNode description;
        LoadXmlNode(model.emitterScript, description);
        TXmlNode* first = nullptr;
        if (description.NextChild(&first)) {
            emitter->Load(*first);
            // Set after Load, so the hog point is the last source given, whatever the element
            // describes.
            emitter->SetSource(std::make_unique<CParticleGizmoHogPoint>("hog_point", model.GetHogSprite(), system.get()));
        }
    }
    // The emitter holds a raw pointer to the system that now owns it; returning the unique_ptr
    // moves ownership, not the system, so that pointer stays valid.
    system->SetEmitter(std::move(emitter));
    return system;
}
