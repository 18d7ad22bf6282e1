#pragma once
#include <string>

#include "scene/particles/CParticleGizmo.h"

class CAnimModel;
class CDynMeshObject;

// The source of a dynamic object's particle effect ("source"): a random point
// of one mesh object's drawn triangles where its picture is opaque. It watches
// the mesh's dynamic object and finds the mesh again by name, so a source whose
// object is gone finds no point instead of reading a deleted mesh.
class CParticleGizmoDynPoint : public CParticleGizmo {
    QM_CLASS(CParticleGizmoDynPoint, CParticleGizmo)
public:
    CParticleGizmoDynPoint(const std::string& name, CParticleSystem* system, const CDynMeshObject& mesh);
    TVec2 GetRandomPoint() override;

private:
    TSafePointer<CHandle*> object;
    std::string meshName;
};

// The dynamic objects' source maker (SetDynPointSourceMaker): a particle
// system with an emitter gets a dynamic point on the mesh as its source; a
// model of another kind, or a system without an emitter, is left as it is.
void PlaceDynPointSource(CAnimModel& system, CDynMeshObject& mesh);
