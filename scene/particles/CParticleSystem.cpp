#include "scene/particles/CParticleSystem.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <typeinfo>

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "scene/particles/CParticle.h"
#include "scene/particles/CParticleEmitter.h"
#include "scene/particles/CParticleGizmo.h"
#include "scene/particles/CParticleParams.h"
#include "scene/particles/TGridMap.h"

namespace {

// How many particles ahead of the one being worked on are fetched.
constexpr size_t kPrefetchAhead = 4;

// Both cache lines of a particle object.
inline void Prefetch(const CParticle* p)
{
    __builtin_prefetch(p);
    __builtin_prefetch(reinterpret_cast<const char*>(p) + 64);
}

// The line of a particle that drawing reads.
inline void PrefetchDrawn(const CParticle* p) { __builtin_prefetch(p); }

}  // namespace

CParticleGeometrySprite::CParticleGeometrySprite(const std::string& textureName, bool randomFlip_)
{
    randomFlip = randomFlip_;
    TAssetManager* manager = AssetManager();
    if (!textureName.empty() && manager && manager->sharedMap)
        texture = manager->sharedMap->GetTexture(textureName);
    int w = 0, h = 0;
    // Get() selects the used part of a padded picture, so the sizes are the picture's own.
    if (TTexture* t = texture.Get()) {
        w = t->GetWidth();
        h = t->GetHeight();
    }
    const float hw = static_cast<float>(w / 2), hh = static_cast<float>(h / 2);
    const SVertex corners[6] = {{-hw, hh, 0, 0xFFFFFFFFu, 0, 1}, {-hw, -hh, 0, 0xFFFFFFFFu, 0, 0},
                                {hw, -hh, 0, 0xFFFFFFFFu, 1, 0}, {-hw, hh, 0, 0xFFFFFFFFu, 0, 1},
                                {hw, -hh, 0, 0xFFFFFFFFu, 1, 0}, {hw, hh, 0, 0xFFFFFFFFu, 1, 1}};
    std::copy(std::begin(corners), std::end(corners), quad);
}

void CParticleGeometry::WriteQuads(const std::vector<std::unique_ptr<CParticle>>& particles, SVertex* vertices,
                                   const CParticleSystem& system) const
{
    for (size_t i = 0; i < particles.size(); ++i)
        WriteQuad(*particles[i], vertices, kQuadVertices * static_cast<int>(i), system);
}

// The template's six vertices are two triangles over four corners (0, 1, 2
// and 0, 2, 5), kept here as four lanes: x and y of each corner, and each
// corner's u and v (as drawn and mirrored) in the low half of a vector.
struct CParticleGeometrySprite::SCorners {
    __m128 x, y;
    __m128 uv[2][4];  // [flipped][corner]

    explicit SCorners(const SVertex (&quad)[6])
    {
        static constexpr int kCorners[4] = {0, 1, 2, 5};
        alignas(16) float xs[4], ys[4];
        for (int k = 0; k < 4; ++k) {
            const SVertex& v = quad[kCorners[k]];
            xs[k] = v.x;
            ys[k] = v.y;
            uv[0][k] = _mm_setr_ps(v.u, v.v, 0, 0);
            // A flipped particle is mirrored left to right.
            uv[1][k] = _mm_setr_ps(v.u == 0 ? 1.0f : 0.0f, v.v, 0, 0);
        }
        x = _mm_load_ps(xs);
        y = _mm_load_ps(ys);
    }
};

void CParticleGeometrySprite::WriteQuad(const CParticle& particle, SVertex* vertices, int index,
                                        const CParticleSystem& system) const
{
    Write(particle, vertices + index, system.trans.Get(), SCorners(quad));
}

void CParticleGeometrySprite::WriteQuads(const std::vector<std::unique_ptr<CParticle>>& particles,
                                         SVertex* vertices, const CParticleSystem& system) const
{
    // The fade and the template are the same for every particle of one draw.
    const float trans = system.trans.Get();
    const SCorners corners(quad);
    const size_t n = particles.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kPrefetchAhead < n)
            PrefetchDrawn(particles[i + kPrefetchAhead].get());
        Write(*particles[i], vertices, trans, corners);
        vertices += kQuadVertices;
    }
}

// The arithmetic of TMatrix4::SetTransform (scale, angle, x, y) and of
// transforming each template vertex by it, written out: no matrix is filled
// per particle, and each corner is worked out once, the four side by side in
// the lanes of a vector (per lane the same operations in the same order).
// The four vertices (x, y, z, colour, u, v), the strip of corners 1, 2, 0, 3
// (template vertices 1, 2, 0, 5), go out as six 16-byte stores.
inline void CParticleGeometrySprite::Write(const CParticle& particle, SVertex* out, float trans,
                                           const SCorners& corners) const
{
    const float c = std::cos(particle.angle), s = std::sin(particle.angle);
    const __m128 m00 = _mm_set1_ps(particle.scale * c), m01 = _mm_set1_ps(particle.scale * s);
    const __m128 m10 = _mm_set1_ps(-particle.scale * s), m11 = _mm_set1_ps(particle.scale * c);
    const __m128 xs = _mm_add_ps(_mm_add_ps(_mm_mul_ps(corners.x, m00), _mm_mul_ps(corners.y, m10)),
                                 _mm_set1_ps(particle.x));
    const __m128 ys = _mm_add_ps(_mm_add_ps(_mm_mul_ps(corners.x, m01), _mm_mul_ps(corners.y, m11)),
                                 _mm_set1_ps(particle.y));
    // The system's "trans" fades the particle's own alpha; held to a byte.
    const int alpha = std::clamp(TruncToInt(static_cast<float>(particle.color >> 24) * trans), 0, 255);
    const uint32_t color = (particle.color & 0x00FFFFFFu) | static_cast<uint32_t>(alpha) << 24;
    // (z 0, colour) in the low half, the colour's bits moved as they are.
    const __m128 zc = _mm_castsi128_ps(_mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(color)), 4));
    static_assert(offsetof(SVertex, color) == 12 && offsetof(SVertex, u) == 16 && offsetof(SVertex, v) == 20);
    const __m128* uv = corners.uv[particle.flipped ? 1 : 0];
    const __m128 xy01 = _mm_unpacklo_ps(xs, ys);  // x0 y0 x1 y1
    const __m128 xy23 = _mm_unpackhi_ps(xs, ys);  // x2 y2 x3 y3
    float* f = reinterpret_cast<float*>(out);
    // Vertices 0 and 1: corners 1 and 2.
    _mm_storeu_ps(f, _mm_shuffle_ps(xy01, zc, _MM_SHUFFLE(1, 0, 3, 2)));
    _mm_storeu_ps(f + 4, _mm_shuffle_ps(uv[1], xy23, _MM_SHUFFLE(1, 0, 1, 0)));
    _mm_storeu_ps(f + 8, _mm_movelh_ps(zc, uv[2]));
    // Vertices 2 and 3: corners 0 and 3.
    _mm_storeu_ps(f + 12, _mm_movelh_ps(xy01, zc));
    _mm_storeu_ps(f + 16, _mm_shuffle_ps(uv[0], xy23, _MM_SHUFFLE(3, 2, 1, 0)));
    _mm_storeu_ps(f + 20, _mm_movelh_ps(zc, uv[3]));
}

CParticleSystem::CParticleSystem(CAnimator* owner_, const std::string& name_)
    : CAnimModel(owner_, name_), clear("clear"), lifetime("lifetime"), trans("trans"),
      vertexBuffer(std::make_unique<TVertexBuffer>())
{
    trans.Set(1.0f);
    clear.AttachTo(*this);
    lifetime.AttachTo(*this);
    trans.AttachTo(*this);
}

CParticleSystem::~CParticleSystem()
{
    // The emitter drops its handles from the children map as it goes: forget
    // them all first, then let the emitter go while the particle lists still exist.
    ForgetChildren();
    emitter.reset();
    geometry.reset();
}

void CParticleSystem::AdoptHandle(CHandle& handle)
{
    children[handle.GetName()] = &handle;
    handle.SetParent(this);
}

void CParticleSystem::DropHandle(CHandle& handle)
{
    auto it = children.find(handle.GetName());
    if (it != children.end() && it->second == &handle)
        children.erase(it);
    if (handle.GetParent() == this)
        handle.SetParent(nullptr);
}

void CParticleSystem::SetGeometry(std::unique_ptr<CParticleGeometry> newGeometry) { geometry = std::move(newGeometry); }

void CParticleSystem::SetEmitter(std::unique_ptr<CParticleEmitter> newEmitter)
{
    // The live particles were made from the old emitter's parameters.
    RetireAll();
    emitter = std::move(newEmitter);
}

void CParticleSystem::StopEmission()
{
    if (emitter)
        emitter->StopEmission();
}

void CParticleSystem::LoadXml(TXmlNode& node)
{
    warmUpCount = static_cast<float>(ReadNumber("particles", name, node, "start_upd", {0, kMaxWarmUpRounds}));
    warmUpStep = static_cast<float>(ReadNumber("particles", name, node, "start_dt", kTimeRange));
    LoadSurfaces(node);
    TXmlNode* child = nullptr;
    while (node.NextChild(&child)) {
        if (child->IsName("EMITTER") && child->GetAttribute("type") == "simple") {
            SetEmitter(std::make_unique<CParticleEmitterSimple>(this));
            emitter->Load(*child);
        } else if (child->IsName("PARTICLE")) {
            LoadParticle(*child);
        }
    }
    WarmUp();
}

void CParticleSystem::LoadSurfaces(TXmlNode& node)
{
    // A surface that can't be read is left out rather than steering every particle to nowhere.
    const std::string direction = node.GetAttribute("dir_surface");
    directionSurface.reset();
    if (!direction.empty()) {
        auto grid = std::make_unique<TGridMap>();
        if (grid->LoadVectors(direction))
            directionSurface = std::move(grid);
    }
    const std::string scale = node.GetAttribute("scale_surface");
    scaleSurface.reset();
    if (!scale.empty()) {
        auto grid = std::make_unique<TGridMap>();
        if (grid->Load(scale))
            scaleSurface = std::move(grid);
    }
}

void CParticleSystem::LoadParticle(TXmlNode& node)
{
    const std::string kind = node.GetAttribute("type");
    // Pooled particles of the other kind can't be reused.
    if (kind != particleKind)
        pool.clear();
    particleKind = kind;
    if (node.GetAttribute("geometry") == "sprite")
        SetGeometry(std::make_unique<CParticleGeometrySprite>(node.GetAttribute("texture"),
                                                              node.GetAttribute("rnd_flip") == "true"));
    if (node.GetAttribute("render") == "add")
        additive = true;
}

void CParticleSystem::WarmUp()
{
    if (!(warmUpCount > 0))
        return;
    // The count is held within kMaxWarmUpRounds by its reader. Rounds of
    // thousands of particles cost what a load can't wait for: the warm-up
    // ends once it has done its share of work.
    const int rounds = static_cast<int>(std::ceil(warmUpCount));
    const CParticleGizmo* source = emitter ? emitter->GetSource() : nullptr;
    const CParticleGizmo* destination = emitter ? emitter->GetDestination() : nullptr;
    birthWork = kBirthSteps * ((source ? source->PointTries() : 1) + (destination ? destination->PointTries() : 0));
    warmUpWorkLeft = kMaxWarmUpSteps;
    int round = 0;
    while (round < rounds && !WarmUpDone()) {
        Update(warmUpStep);
        ++round;
    }
    if (WarmUpDone())
        LogError("particles: %s: warm-up ends after %d of %d rounds, its work of %lld particle steps done",
                 name.c_str(), round, rounds, static_cast<long long>(kMaxWarmUpSteps));
    warmUpWorkLeft = -1;
}

std::unique_ptr<CParticle> CParticleSystem::TakeParticle()
{
    if (warmUpWorkLeft >= 0)
        Spend(birthWork);
    if (!pool.empty()) {
        std::unique_ptr<CParticle> p = std::move(pool.front());
        pool.pop_front();
        p->Reset();
        return p;
    }
    if (particleKind == "light")
        return std::make_unique<CParticleLight>();
    return std::make_unique<CParticleSimple>();
}

void CParticleSystem::AddParticle(std::unique_ptr<CParticle> particle) { live.push_back(std::move(particle)); }

void CParticleSystem::RetireAll()
{
    for (auto& p : live)
        pool.push_back(std::move(p));
    live.clear();
}

void CParticleSystem::Update(float dt)
{
    if (emitter)
        emitter->Update(dt);
    StepParticles(dt);
    if (directionSurface)
        SteerBySurface(dt);
}

bool CParticleSystem::IsAtRest() const
{
    return typeid(*this) == typeid(CParticleSystem) && live.empty() && (!emitter || emitter->IsAtRest());
}

void CParticleSystem::StepParticles(float dt)
{
    const bool clearing = clear.Get() >= 1;
    const float fixedLife = lifetime.Get();
    CParticleParams* params = emitter ? emitter->GetParams() : nullptr;
    if (fixedLife > 0 && params)
        params->life = SSpread(fixedLife, 0);
    // The survivors close up in place, keeping their order.
    size_t kept = 0;
    const size_t n = live.size();
    if (warmUpWorkLeft >= 0)
        Spend(static_cast<int64_t>(n));
    for (size_t i = 0; i < n; ++i) {
        // Particles lie apart in memory: the ones a few steps ahead are fetched meanwhile.
        if (i + kPrefetchAhead < n)
            Prefetch(live[i + kPrefetchAhead].get());
        std::unique_ptr<CParticle>& p = live[i];
        if (fixedLife > 0)
            p->life = fixedLife;
        // The ordinary kind, by far the most common, is stepped without a virtual call.
        CParticle& particle = *p;
        const bool alive = typeid(particle) == typeid(CParticleSimple)
                               ? static_cast<CParticleSimple&>(particle).CParticleSimple::Update(dt)
                               : particle.Update(dt);
        if (alive && !clearing) {
            if (kept != i)
                live[kept] = std::move(p);
            ++kept;
        } else {
            pool.push_back(std::move(p));
        }
    }
    live.resize(kept);
}

void CParticleSystem::SteerBySurface(float dt)
{
    for (auto& p : live) {
        const TVec2 target = directionSurface->CellAt(p->x, p->y);
        p->vx = target.x - p->x;
        p->vy = target.y - p->y;
        // A particle that has arrived ages faster.
        if (TVec2(p->vx, p->vy).Length() < 1)
            p->age += p->life * dt * 0.25f;
    }
}

void CParticleSystem::Render()
{
    TTexture* texture = geometry ? geometry->texture.GetRaw() : nullptr;
    if (live.empty() || !RenderContext || !texture || !texture->TestFlags(kAssetLoaded))
        return;
    const int count = GetParticleCount();
    // Every vertex is written below: the store need not be cleared first.
    vertexBuffer->CreateUncleared(CParticleGeometry::kQuadVertices * count);
    RenderContext->SetBlendMode(additive ? 1 : 0);
    geometry->WriteQuads(live, vertexBuffer->data, *this);
    // Particles are scaled and turned: always smoothed.
    RenderContext->SetFilter(1);
    geometry->texture.Get()->Bind();
    vertexBuffer->Draw(0, kQuadList, 2 * count);
    if (additive)
        RenderContext->SetBlendMode(0);
    if (debug && emitter)
        emitter->DrawDebug();
}
