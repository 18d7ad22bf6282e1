#pragma once
#include <utility>
#include <vector>

#include "animation/CHandle.h"

class CParticleSystem;
class TXmlNode;

// A value and its spread: each draw gives the value, or with a spread a
// random value in [value − spread/2, value + spread/2].
struct SSpread {
    float value = 0;
    float spread = 0;

    SSpread() = default;
    SSpread(float v, float s) : value(v), spread(s) {}
    // Draws from the engine's generator only when the spread is not 0.
    float Draw() const;
};

// A keyframe curve over a particle's life fraction, or the value of a bound
// handle when it has one.
class CParticleCurve {
public:
    // With a bound handle its value; with no key 1; with one key its value;
    // else the line through the two keys around x (the first segment extended
    // below its start), and 0 after the last key.
    float Evaluate(float x) const;
    void AddKey(float t, float value) { keys.emplace_back(t, value); }
    // The handle must outlive the curve (the parameters own both).
    void Bind(CFloatHandle* handle) { bound = handle; }
    const std::vector<std::pair<float, float>>& GetKeys() const { return keys; }

private:
    CFloatHandle* bound = nullptr;
    std::vector<std::pair<float, float>> keys;  // (t, value) in the order given
};

// What every particle of one emitter is made from: the CREATOR element's value
// pairs and curves. Owned by the emitter; its colour handles "r", "g" and "b"
// are children of the particle system, so animations can tint the particles.
class CParticleParams {
public:
    explicit CParticleParams(CParticleSystem* system);
    ~CParticleParams();
    CParticleParams(const CParticleParams&) = delete;
    CParticleParams& operator=(const CParticleParams&) = delete;

    // Reads a CREATOR element.
    void Load(TXmlNode& node);

    SSpread life;
    SSpread speed;
    SSpread velocityX, velocityY;
    // The acceleration scales a zero vector and the friction is only carried
    // along: neither moves a particle.
    SSpread acceleration;
    SSpread friction;
    SSpread angle{1.0f, 0};    // radians
    SSpread spin;              // radians per second
    SSpread size{1.0f, 0};
    SSpread wobblePhase, wobbleCycles;
    SSpread wobbleAmplitude{1.0f, 0};
    float gravity = 0;
    TVec2 gravityDirection{0, 1};  // down the canvas

    CParticleCurve wobble, sizeCurve, alpha, red, green, blue;
    CFloatHandle r, g, b;

private:
    void LoadChild(TXmlNode& child);
    void LoadColor(TXmlNode& node);

    CParticleSystem* system;
};
