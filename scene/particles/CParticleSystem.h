#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "animation/CAnimModel.h"
#include "engine/render/IRenderDevice.h"
#include "engine/util/TSafePointer.h"

class CParticle;
class CParticleEmitter;
class CParticleSystem;
class TGridMap;
class TTexture;
class TVertexBuffer;

// Turns a particle into a textured quad, drawn as a quad list (kQuadList):
// four vertices, the strip of its two triangles. Owned by its system.
class CParticleGeometry {
public:
    static constexpr int kQuadVertices = 4;

    virtual ~CParticleGeometry() = default;
    // Writes the particle's four vertices at vertices[index] onwards.
    virtual void WriteQuad(const CParticle& particle, SVertex* vertices, int index,
                           const CParticleSystem& system) const = 0;
    // Every particle's four vertices, one after another from vertices[0], each
    // faded by trans (the system's "trans", read once for the whole draw).
    virtual void WriteQuads(const std::vector<std::unique_ptr<CParticle>>& particles, SVertex* vertices,
                            const CParticleSystem& system) const;

    TSafePointer<TTexture*> texture;
    // New particles are mirrored at random (the emitter reads it).
    bool randomFlip = false;
};

// A quad of the texture's size centred on the particle, scaled and turned with
// it, in the particle's colour faded by the system's "trans".
class CParticleGeometrySprite : public CParticleGeometry {
public:
    // The shared asset map's texture of that name.
    CParticleGeometrySprite(const std::string& textureName, bool randomFlip);
    void WriteQuad(const CParticle& particle, SVertex* vertices, int index,
                   const CParticleSystem& system) const override;
    void WriteQuads(const std::vector<std::unique_ptr<CParticle>>& particles, SVertex* vertices,
                    const CParticleSystem& system) const override;

    // Two triangles about the origin, opaque white: (0, 1, 2) and (0, 2, 5).
    // A particle's quad is the strip of vertices 1, 2, 0, 5, whose triangles
    // are these two.
    SVertex quad[6];

private:
    struct SCorners;
    void Write(const CParticle& particle, SVertex* out, float trans, const SCorners& corners) const;
};

// The animation model behind every particle effect ("part_system"): one
// emitter, one geometry, the live particles and a pool of dead ones kept for
// reuse. Owned by its animator, or by the model that made it (a hidden-object
// picture's fold, a dynamic object, an effect), which then updates and draws it.
class CParticleSystem : public CAnimModel {
    QM_CLASS(CParticleSystem, CAnimModel)
public:
    // A damaged or careless description can't fill the memory or stall the
    // frame: no system keeps more particles alive, nor warms up longer.
    static constexpr int kMaxLiveParticles = 16384;
    static constexpr int kMaxWarmUpRounds = 1000;
    // The whole work of a warm-up, in particle steps (each round steps every
    // live particle); making a particle costs kBirthSteps of them for each
    // point its shapes may try. Once the work is done no particle is made and
    // no round begins.
    static constexpr int64_t kMaxWarmUpSteps = 300000;
    static constexpr int64_t kBirthSteps = 4;

    CParticleSystem(CAnimator* owner, const std::string& name);
    ~CParticleSystem() override;

    void LoadXml(TXmlNode& node) override;
    void Render() override;
    void Update(float dt) override;
    bool HasLiveParticles() const override { return !live.empty(); }
    // No particle alive and none to be made.
    bool IsAtRest() const override;
    // The emitter's StopEmission: no new particles; the live ones run out.
    void StopEmission() override;

    bool IsEmpty() const { return live.empty(); }
    int GetParticleCount() const { return static_cast<int>(live.size()); }
    const std::vector<std::unique_ptr<CParticle>>& GetParticles() const { return live; }
    CParticleGeometry* GetGeometry() const { return geometry.get(); }
    CParticleEmitter* GetEmitter() const { return emitter.get(); }
    // Each replaces (and deletes) what was there; the live particles go with an emitter.
    void SetGeometry(std::unique_ptr<CParticleGeometry> newGeometry);
    void SetEmitter(std::unique_ptr<CParticleEmitter> newEmitter);

    // The handles of the emitter, its shapes and its parameters are children of
    // the system under their own names; a later handle of a name replaces the
    // earlier one, and a handle that goes is dropped.
    void AdoptHandle(CHandle& handle);
    void DropHandle(CHandle& handle);

    // The first particle of the pool, re-initialised, or a new one of the
    // system's kind.
    std::unique_ptr<CParticle> TakeParticle();
    // Appends to the live particles.
    void AddParticle(std::unique_ptr<CParticle> particle);
    // Every live particle goes to the pool.
    void RetireAll();
    // A warm-up has done its work: the emitter makes no more particles.
    bool WarmUpDone() const { return warmUpWorkLeft == 0; }

    bool debug = false;
    bool additive = false;
    // The PARTICLE element's type: "light" makes light particles.
    std::string particleKind;
    float warmUpCount = 0;
    float warmUpStep = 0;
    CFloatHandle clear;     // 1 or more: every particle is removed at once
    CFloatHandle lifetime;  // above 0: the life of every particle
    CFloatHandle trans;     // fades every particle
    // Present when the description names one: particles steer towards the
    // cell targets of the direction surface; the scale surface is only kept.
    std::unique_ptr<TGridMap> directionSurface;
    std::unique_ptr<TGridMap> scaleSurface;

private:
    void LoadSurfaces(TXmlNode& node);
    void LoadParticle(TXmlNode& node);
    void WarmUp();
    // The warm-up's work left after that much more.
    void Spend(int64_t work) { warmUpWorkLeft = warmUpWorkLeft > work ? warmUpWorkLeft - work : 0; }
    // Moves every live particle; the dead (or all, when clearing) go to the pool.
    void StepParticles(float dt);
    void SteerBySurface(float dt);

    std::unique_ptr<CParticleEmitter> emitter;
    std::unique_ptr<CParticleGeometry> geometry;
    // Rebuilt at every draw; its storage is kept, so drawing allocates nothing.
    std::unique_ptr<TVertexBuffer> vertexBuffer;
    std::vector<std::unique_ptr<CParticle>> live;
    std::deque<std::unique_ptr<CParticle>> pool;
    // During a warm-up, its work left in particle steps (see kMaxWarmUpSteps),
    // and what making one particle costs; -1: no warm-up runs.
    int64_t warmUpWorkLeft = -1;
    int64_t birthWork = 0;
};
