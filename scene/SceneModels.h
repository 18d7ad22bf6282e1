#pragma once
#include "animation/CAnimModel.h"
#include "scene/dynamic/CDynamicObject.h"
#include "scene/particles/CParticleSystem.h"

// Animator models made by the scene folder: the particle system ("part_system")
// and the dynamic object ("dynamic_object", binary code 3), each in files of
// its own, and the fog as a stand-in that keeps animator files loadable (it
// reads nothing and draws nothing until the real one replaces it).

// Layered fog ("fog").
class CFog : public CAnimModel {
    QM_CLASS(CFog, CAnimModel)
public:
    CFog(CAnimator* owner, const std::string& name) : CAnimModel(owner, name) {}
    void LoadXml(TXmlNode&) override {}
    void Render() override {}
    void Update(float) override {}
};

// Installs the scene folder's model maker in the animator's factory (start-up
// and tests call it once; calling it again does nothing).
void InstallSceneModels();
