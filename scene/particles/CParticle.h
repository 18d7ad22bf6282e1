#pragma once
#include <cmath>
#include <cstdint>

#include "animation/CHandle.h"
#include "engine/util/TSafePointer.h"
#include "scene/particles/CParticleParams.h"

class CSpriteAnimModel;

// One particle of a particle system: made (or taken back from the system's
// pool) by the emitter, moved once per system update, drawn as a quad by the
// system's geometry. Owned by its system.
class alignas(64) CParticle {
public:
    virtual ~CParticle() = default;
    // Moves the particle by dt seconds; false once its life is over.
    virtual bool Update(float dt) = 0;
    virtual bool IsLight() const { return false; }
    // Back to the state of a new particle, for reuse; the flip stays as it was.
    void Reset();

    // What drawing reads comes first: with the object's alignment it shares
    // one cache line, so writing a quad fetches one line per particle.
    float x = 0, y = 0;
    float angle = 0;
    float scale = 1;
    uint32_t color = 0;  // 0xAARRGGBB
    // Drawn mirrored left to right (geometries with random flips).
    bool flipped = false;
    float vx = 0, vy = 0;
    float ax = 0, ay = 0;
    float friction = 0;
    float spin = 0;
    float age = 0, life = 0;
    float gx = 0, gy = 0;
    float sizeFactor = 1, baseSize = 1;
    float wobblePhase = 0, wobbleCycles = 0, wobbleAmplitude = 0;
    // Set by the emitter; the parameters outlive every live particle.
    const CParticleParams* params = nullptr;

protected:
    // The motion shared by both kinds: age, spin, wobble, velocity and
    // position, size; gravity only when asked. Answers the life fraction.
    float Move(float dt, bool withGravity);
    // Colour from the curves at life fraction f, each channel times factor.
    void Colour(float f, float factor);
};

// The ordinary particle. Its step is inline: a system steps its ordinary
// particles without a virtual call (CParticleSystem::StepParticles).
class CParticleSimple final : public CParticle {
public:
    bool Update(float dt) override
    {
        const float f = Move(dt, true);
        Colour(f, 1.0f);
        return age <= life;
    }
};

namespace particle_detail {

// The cosine and sine of TVec2::Rotate(1.5707964), worked out once.
inline const float kSideCos = std::cos(-1.5707964f);
inline const float kSideSin = std::sin(-1.5707964f);

// The wobble pushes sideways: the direction of flight turned a quarter turn.
inline TVec2 Side(float vx, float vy)
{
    TVec2 d(vx, vy);
    d.Normalize();
    return TVec2(d.x * kSideCos + d.y * kSideSin, -d.x * kSideSin + d.y * kSideCos);
}

}  // namespace particle_detail

inline float CParticle::Move(float dt, bool withGravity)
{
    age += dt;
    angle += spin * dt;
    // A particle without life ends at its first step; until then it sits at the start of its curves.
    const float f = life != 0 ? age / life : 0;
    const TVec2 side = particle_detail::Side(vx, vy);
    const float w = std::cos(f * wobbleCycles * 2 * kPi + wobblePhase) * params->wobble.Evaluate(f) * wobbleAmplitude;
    vx += dt * (ax + (withGravity ? gx : 0) + side.x * w);
    vy += dt * (ay + (withGravity ? gy : 0) + side.y * w);
    x += vx * dt;
    y += vy * dt;
    scale = params->sizeCurve.Evaluate(f) * sizeFactor * baseSize;
    return f;
}

inline void CParticle::Colour(float f, float factor) { color = params->ColourAt(f, factor); }

// A particle born on a sprite model of a light-source shape: it fades with
// that sprite's "trans", ignores gravity and lives only where the sprite's
// picture is opaque enough.
class CParticleLight : public CParticle {
public:
    bool Update(float dt) override;
    bool IsLight() const override { return true; }
    void SetSource(CSpriteAnimModel* model);
    CSpriteAnimModel* GetSource() const;

private:
    TSafePointer<CHandle*> source;
};
