#include "scene/particles/CParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "scene/particles/CParticle.h"
#include "scene/particles/CParticleEmitter.h"
#include "scene/particles/CParticleParams.h"
#include "scene/particles/TGridMap.h"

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

void CParticleGeometrySprite::WriteQuad(const CParticle& particle, SVertex* vertices, int index,
                                        const CParticleSystem& system) const
{
    TMatrix4 m;
    m.SetTransform(particle.scale, particle.angle, particle.x, particle.y);
    // The system's "trans" fades the particle's own alpha; held to a byte.
    const int alpha = std::clamp(TruncToInt(static_cast<float>(particle.color >> 24) * system.trans.Get()), 0, 255);
    const uint32_t color = (particle.color & 0x00FFFFFFu) | static_cast<uint32_t>(alpha) << 24;
    SVertex* out = vertices + index;
    for (int i = 0; i < 6; ++i) {
        const SVertex& v = quad[i];
        out[i].x = v.x * m(0, 0) + v.y * m(1, 0) + m(3, 0);
        out[i].y = v.x * m(0, 1) + v.y * m(1, 1) + m(3, 1);
        out[i].z = 0;
        out[i].color = color;
        // A flipped particle is mirrored left to right.
        out[i].u = particle.flipped ? (v.u == 0 ? 1.0f : 0.0f) : v.u;
        out[i].v = v.v;
    }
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
    warmUpCount = StringToFloat(node.GetAttribute("start_upd"));
    warmUpStep = StringToFloat(node.GetAttribute("start_dt"));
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
    int rounds = kMaxWarmUpRounds;
    if (warmUpCount <= static_cast<float>(kMaxWarmUpRounds))
        rounds = static_cast<int>(std::ceil(warmUpCount));
    else
        LogError("particles: %s: warm-up of %g rounds cut to %d", name.c_str(), warmUpCount, kMaxWarmUpRounds);
    for (int i = 0; i < rounds; ++i)
        Update(warmUpStep);
}

std::unique_ptr<CParticle> CParticleSystem::TakeParticle()
{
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

void CParticleSystem::StepParticles(float dt)
{
    const bool clearing = clear.Get() >= 1;
    const float fixedLife = lifetime.Get();
    CParticleParams* params = emitter ? emitter->GetParams() : nullptr;
    if (fixedLife > 0 && params)
        params->life = SSpread(fixedLife, 0);
    survivors.clear();
    for (auto& p : live) {
        if (fixedLife > 0)
            p->life = fixedLife;
        const bool alive = p->Update(dt);
        if (alive && !clearing)
            survivors.push_back(std::move(p));
        else
            pool.push_back(std::move(p));
    }
    live.swap(survivors);
    survivors.clear();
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
    vertexBuffer->Create(6 * count);
    RenderContext->SetBlendMode(additive ? 1 : 0);
    for (int i = 0; i < count; ++i)
        geometry->WriteQuad(*live[static_cast<size_t>(i)], vertexBuffer->data, 6 * i, *this);
    // Particles are scaled and turned: always smoothed.
    RenderContext->SetFilter(1);
    geometry->texture.Get()->Bind();
    vertexBuffer->Draw(0, kTriangleList, 2 * count);
    if (additive)
        RenderContext->SetBlendMode(0);
    if (debug && emitter)
        emitter->DrawDebug();
}
