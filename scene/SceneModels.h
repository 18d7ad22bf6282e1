#pragma once
#include "animation/CAnimModel.h"
#include "scene/dynamic/CDynamicObject.h"

// Animator models made by the scene folder: the dynamic object
// ("dynamic_object", binary code 3) and, as stand-ins that keep animator
// files loadable (they read nothing, draw nothing and hold no particles until
// the real ones replace them), the fog and the particle system.

// Layered fog ("fog").
class CFog : public CAnimModel {
    QM_CLASS(CFog, CAnimModel)
public:
    CFog(CAnimator* owner, const std::string& name) : CAnimModel(owner, name) {}
    void LoadXml(TXmlNode&) override {}
    void Render() override {}
    void Update(float) override {}
};

// A particle system ("part_system"); its live particle count is read by the animator.
class CParticleSystem : public CAnimModel {
    QM_CLASS(CParticleSystem, CAnimModel)
public:
    CParticleSystem(CAnimator* owner, const std::string& name) : CAnimModel(owner, name) {}
    void LoadXml(TXmlNode&) override {}
    void Render() override {}
    void Update(float) override {}
    bool HasLiveParticles() const override { return GetParticleCount() != 0; }
    int GetParticleCount() const { return 0; }
};

// Installs the scene folder's model maker in the animator's factory (start-up
// and tests call it once; calling it again does nothing).
void InstallSceneModels();
