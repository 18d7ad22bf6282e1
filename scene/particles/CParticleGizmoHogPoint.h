#pragma once
#include <memory>
#include <string>

#include "scene/particles/CParticleGizmo.h"

class CAnimModel;
class CHogSpriteModel;
class THogSprite;

// The source of a hidden-object picture's fold particles: an opaque point of
// the picture's fading band. Made only by MakeHogParticles, named "hog_point".
class CParticleGizmoHogPoint : public CParticleGizmo {
    QM_CLASS(CParticleGizmoHogPoint, CParticleGizmo)
public:
    // The sprite belongs to the hog model, which outlives its particle system.
    CParticleGizmoHogPoint(const std::string& name, THogSprite* sprite, CParticleSystem* system);
    TVec2 GetRandomPoint() override;

private:
    THogSprite* sprite;
};

// The hog model's particle maker (SetHogParticleMaker): a system "part_sys"
// drawing the model's particle texture without flips, with a simple emitter
// read from the first element of the model's emitter script and a hog point
// as its source. Without such an element the emitter has no description and
// makes no particle.
std::unique_ptr<CAnimModel> MakeHogParticles(CHogSpriteModel& model);
