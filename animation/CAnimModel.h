#pragma once
#include <string>

#include "animation/CHandle.h"
#include "engine/util/ICallBack.h"

class CAnimator;

// The abstract model: a drawable or audible thing in an animator's model list,
// itself a node of the handle tree. The animator owns it.
class CAnimModel : public CHandle, public ICallBack {
    QM_CLASS(CAnimModel, CHandle)
public:
    CAnimModel();
    CAnimModel(CAnimator* owner, const std::string& name);

    void LoadXml(TXmlNode& node) override = 0;
    virtual void Render() = 0;
    virtual void Update(float dt) = 0;
    std::string GetClassName() const { return "CAnimModel"; }
    void OnEvent(void*) override {}

    // Particle systems answer whether particles are alive (CAnimator::HasLiveParticles).
    virtual bool HasLiveParticles() const { return false; }
    // Particle systems make no new particles from then on; the live ones run out.
    virtual void StopEmission() {}
    // Fan-out models that feed other models answer true, so that the animator
    // moves them to the front of its list (CAnimator::MoveCommonHandlesToFront).
    virtual bool FeedsOtherModels() const { return false; }
    // Where changes made by others to what the model draws are counted, or
    // null (the animator passes a handle-driven model over while nothing it
    // reads was written, so such a change must count as a write).
    virtual void CountOutputChangesIn(unsigned*) {}
    // For a model that its animator updates every time (not driven by its
    // handles alone): an Update now would change nothing and Render would
    // draw as last time. Each class answers for itself: by default, never.
    virtual bool IsAtRest() const { return false; }

    CAnimator* GetOwner() const { return owner; }

protected:
    CAnimator* owner = nullptr;
};

// A model placed on the canvas, with the transform handles "pos", "center",
// "scale", "trans" and "angle", a visible flag and a layer index for drawing order.
class CSpriteTransformModel : public CAnimModel {
    QM_CLASS(CSpriteTransformModel, CAnimModel)
public:
    CSpriteTransformModel(CAnimator* owner, const std::string& name);
    ~CSpriteTransformModel() override;

    void LoadXml(TXmlNode& node) override;
    virtual int GetWidth() const { return 0; }
    virtual int GetHeight() const { return 0; }

    bool visible = true;
    // Models never placed on a layer sort as layer 0.
    int layerIndex = 0;

    CVectorHandle pos;
    CVectorHandle center;
    CFloatVectorHandle scale;
    CFloatHandle trans;
    CFloatHandle angle;
};

// A bare float value in a model list, addressed by name; never drawn or updated.
class CFloatAnimModel : public CFloatHandle {
public:
    explicit CFloatAnimModel(const std::string& name) : CFloatHandle(name) {}
    void LoadXml(TXmlNode& node) override;
};

// A bare vector value in a model list, addressed by name; never drawn or updated.
class CVectorAnimModel : public CVectorHandle {
public:
    explicit CVectorAnimModel(const std::string& name) : CVectorHandle(name) {}
    void LoadXml(TXmlNode& node) override;
};
