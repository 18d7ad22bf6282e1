#pragma once
#include "animation/CAnimModel.h"
#include "scene/particles/CParticleSystem.h"

// Animator models made by the scene folder: the particle system (its own
// files), and stand-ins that keep animator files loadable: they read nothing
// and draw nothing until the real fog and dynamic object replace them.

// Layered fog ("fog").
class CFog : public CAnimModel {
    QM_CLASS(CFog, CAnimModel)
public:
    CFog(CAnimator* owner, const std::string& name) : CAnimModel(owner, name) {}
    void LoadXml(TXmlNode&) override {}
    void Render() override {}
    void Update(float) override {}
};

// A mesh-animated object ("dynamic_object", binary code 3).
class CDynamicObject : public CSpriteTransformModel {
    QM_CLASS(CDynamicObject, CSpriteTransformModel)
public:
    CDynamicObject(CAnimator* owner, const std::string& name) : CSpriteTransformModel(owner, name) {}
    void LoadXml(TXmlNode& node) override { CSpriteTransformModel::LoadXml(node); }
    // Its binary body has no length to skip by: the stand-in can't read on.
    void LoadBinary(SBinary& in) override;
    void Render() override {}
    void Update(float) override {}
};

// Installs the scene folder's model maker in the animator's factory (start-up
// and tests call it once; calling it again does nothing).
void InstallSceneModels();
