/*
 * Lets particles be born on a dynamic object's mesh: PlaceDynPointSource gives the emitter a gizmo
 * that looks its mesh up afresh at each draw.
 */
#include "scene/particles/CParticleGizmoDynPoint.h"

#include <memory>

#include "scene/dynamic/CDynMeshObject.h"
#include "scene/dynamic/CDynamicObject.h"
#include "scene/particles/CParticleEmitter.h"
#include "scene/particles/CParticleSystem.h"

CParticleGizmoDynPoint::CParticleGizmoDynPoint(const std::string& name_, CParticleSystem* system_,
                                               const CDynMeshObject& mesh)
    : CParticleGizmo(name_, system_), object(mesh.owner), meshName(mesh.GetName())
{
}

TVec2 CParticleGizmoDynPoint::GetRandomPoint()
{
    auto* owner = SafeCast<CDynamicObject>(object.GetRaw());
    // No mesh pointer is kept between draws; a lost owner or an unknown name both end in (−1, −1).
    CDynMeshObject* mesh = owner ? owner->FindObjectInFileOrder(meshName) : nullptr;
    return mesh ? mesh->RandomPoint() : TVec2(-1, -1);
}

void PlaceDynPointSource(CAnimModel& system, CDynMeshObject& mesh)
{
    auto* particles = SafeCast<CParticleSystem>(&system);
    if (!particles || !particles->GetEmitter())
        return;
    particles->GetEmitter()->SetSource(std::make_unique<CParticleGizmoDynPoint>("source", particles, mesh));
}
