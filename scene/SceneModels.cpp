/*
 * Hooks the scene models into the animator's factory through function pointers: MakeSceneModel
 * turns a type name into a new model, or null for a name it does not know.
 * CDynEffect_PartSystem::Create relies on its "part_system" entry and on the installed
 * point-source maker.
 */
#include "scene/SceneModels.h"

#include "animation/CHogSpriteModel.h"
#include "animation/ModelFactory.h"
#include "scene/dynamic/CDynEffect.h"
#include "scene/particles/CParticleGizmoDynPoint.h"
#include "scene/particles/CParticleGizmoHogPoint.h"

namespace {
CHandle* MakeSceneModel(const std::string& type, const std::string& name, CAnimator& owner)
{
    if (type == "fog")
        return new CFog(&owner, name);
    if (type == "part_system")
        return new CParticleSystem(&owner, name);
    if (type == "dynamic_object")
        return new CDynamicObject(&owner, name);
    return nullptr;
}
} // namespace

void InstallSceneModels()
{
    AddExternalModelMaker(MakeSceneModel);
    SetHogParticleMaker(MakeHogParticles);
    SetDynPointSourceMaker(PlaceDynPointSource);
}
