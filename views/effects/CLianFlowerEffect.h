#pragma once
#include <string>

#include "engine/util/TSafePointer.h"
#include "scene/effects/CBaseEffect.h"
#include "scene/particles/CParticleGizmo.h"

class CAnimator;
class CParticleSystem;
class CSpriteAnimModel;

// A particle source in the shape of a sprite: random points of the scaled
// sprite's box, kept only where its picture is opaque enough. After
// kMaxTries misses the point is (−1, −1), which the emitter drops.
class CParticleGizmoAnimSprite : public CParticleGizmo {
    QM_CLASS(CParticleGizmoAnimSprite, CParticleGizmo)
public:
    static constexpr int kMaxTries = 50;

    // companion is kept for the creator and never used here.
    CParticleGizmoAnimSprite(const std::string& name, CParticleSystem* system, CSpriteAnimModel* shape,
                             void* companion);
    TVec2 GetRandomPoint() override;

    int minAlpha = 30;
    bool alphaTest = true;
    void* companion;

private:
    // Watched: a sprite that goes leaves the source without points.
    TSafePointer<CHandle*> shape;
};

// A cloud of particles streaming out of a sprite's outline (a bud bursting,
// a key glowing): the effects file's particle system "part1" emits from the
// sprite's shape until no particle is left.
class CLianFlowerEffect : public CBaseEffect {
    QM_CLASS(CLianFlowerEffect, CBaseEffect)
public:
    static constexpr const char* kDefaultFile = "effects/lian_flower_effect.xml";

    CLianFlowerEffect(CSpriteAnimModel* shape, void* companion);
    // With an effects file of its own; the shape takes fainter pixels (alpha 10 and up).
    CLianFlowerEffect(void* companion, const std::string& file, CSpriteAnimModel* shape);
    ~CLianFlowerEffect() override;

    void Update(float dt) override;
    void Draw() override;
    const char* GetLogName() const override { return "CLianFlowerEffect"; }

    CParticleSystem* GetSystem() const { return system; }
    // The shape source, null when the file had no "part1".
    CParticleGizmoAnimSprite* GetShape() const;

private:
    void Start(const std::string& file, CSpriteAnimModel* shape, int minAlpha);

    CAnimator* animator = nullptr;
    CParticleSystem* system = nullptr;
    void* companion;
};
