#pragma once
#include <cstdint>
#include <memory>

#include "animation/CHandle.h"

class CParticle;
class CParticleGizmo;
class CParticleParams;
class CParticleSystem;
class TXmlNode;

// The part of a particle system that makes particles: a source shape, a
// destination shape and the particle parameters. Owned by its system.
class CParticleEmitter {
public:
    explicit CParticleEmitter(CParticleSystem* owner);
    virtual ~CParticleEmitter();
    CParticleEmitter(const CParticleEmitter&) = delete;
    CParticleEmitter& operator=(const CParticleEmitter&) = delete;

    // No new particles from now on; the live ones run out.
    virtual void StopEmission() {}
    // Reads the SOURCE, DEST and CREATOR children of an EMITTER element.
    virtual void Load(TXmlNode& node);
    virtual void Update(float) {}
    // Update would make no particle (each class answers for itself).
    virtual bool IsAtRest() const;
    virtual void DrawDebug();

    // Each replaces (and deletes) what was there and enters the new shape or
    // parameters' handles among the system's children; null removes.
    void SetSource(std::unique_ptr<CParticleGizmo> shape);
    void SetDestination(std::unique_ptr<CParticleGizmo> shape);
    void SetParams(std::unique_ptr<CParticleParams> params);
    CParticleGizmo* GetSource() const { return source.get(); }
    CParticleGizmo* GetDestination() const { return destination.get(); }
    CParticleParams* GetParams() const { return params.get(); }

protected:
    CParticleSystem* owner;
    std::unique_ptr<CParticleGizmo> source;
    std::unique_ptr<CParticleGizmo> destination;
    std::unique_ptr<CParticleParams> params;

private:
    void ReplaceShape(std::unique_ptr<CParticleGizmo>& slot, std::unique_ptr<CParticleGizmo> shape);
};

// The emitter of every particle description (EMITTER type "simple"): it keeps
// up to "emission" particles alive, adding one each "delay" seconds (or one
// per update with no delay), and with "instant" tops the population up at once.
class CParticleEmitterSimple : public CParticleEmitter {
public:
    explicit CParticleEmitterSimple(CParticleSystem* owner);
    ~CParticleEmitterSimple() override;

    // "emission" := 0.
    void StopEmission() override;
    // The EMITTER element's attributes, then its children.
    void Load(TXmlNode& node) override;
    void Update(float dt) override;
    // The population it keeps alive is there already.
    bool IsAtRest() const override;
    // Makes one particle (from the system's pool when it has one) and hands it
    // to the system; nothing without a source shape or parameters.
    void Emit();

    float timer = 0;         // seconds since the last emission
    float initialAge = 0;    // a burst's particles start this fraction into their life
    bool oneAtATime = true;
    CFloatHandle emission;   // the population kept alive
    CFloatHandle scaleMult;  // factor on every new particle's size
    CFloatHandle delay;      // seconds between emissions
    CFloatHandle instant;    // 1 or more: refill at once

private:
    // Emits n particles, no more than the system can hold.
    void EmitMany(int n);
    // Places a new particle on the source shape; (−1, −1) when it found no point.
    TVec2 BirthPoint(CParticle& particle);
    // Draws the new particle's flip, life, motion, size and wobble, in that order.
    void Launch(CParticle& particle, const TVec2& at);
};
