/*
 * Folds a picture away under control of the state handle. At 0 the base model's update runs; at 1
 * the next Update starts the fold and moves state to 2; from 2 on, progress sets the fold amount
 * and the optional particle model is updated. Render draws the picture first and the particles
 * over it.
 */
#include "animation/CHogSpriteModel.h"

#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"

namespace {
// Installed once at start-up, like the animator's external model makers.
THogParticleMaker& HogParticleMaker()
{
    static THogParticleMaker maker = nullptr;
    return maker;
}
} // namespace

void SetHogParticleMaker(THogParticleMaker maker) { HogParticleMaker() = maker; }

CHogSpriteModel::CHogSpriteModel(CAnimator* owner_, const std::string& name_)
    : CSpriteAnimModel(owner_, name_, false, false), state("state"), progress("progress")
{
    sprite = std::make_unique<THogSprite>();
    state.AttachTo(*this);
    progress.AttachTo(*this);
}

CHogSpriteModel::~CHogSpriteModel() { ForgetChildren(); }

// The cast relies on the constructor having put a THogSprite in sprite; a replacement must keep
// that type.
THogSprite* CHogSpriteModel::GetHogSprite() const { return static_cast<THogSprite*>(sprite.get()); }

void CHogSpriteModel::LoadXml(TXmlNode& node)
{
    CSpriteAnimModel::LoadXml(node);
    particleTexture = node.GetAttribute("particle_texture");
    emitterScript = node.GetAttribute("emiter_script");
}

bool CHogSpriteModel::IsParticlesDone() const { return !particles || !particles->HasLiveParticles(); }

void CHogSpriteModel::StartFold()
{
    THogSprite* hog = GetHogSprite();
    hog->foldMode = 1;
    hog->SplitForFold();
    // Leaving state 1 keeps the fold from starting again on the next update.
    state.Set(2);
    if (THogParticleMaker maker = HogParticleMaker())
        particles = maker(*this);
}

void CHogSpriteModel::Update(float dt)
{
    // The handles drive the picture only until the fold starts.
    if (state.Get() == 0)
        CSpriteAnimModel::Update(dt);
    THogSprite* hog = GetHogSprite();
    hog->UpdateFold();
    if (state.Get() == 1)
        StartFold();
    // A fold started just above has already set state to 2, so its first step runs in this same
    // update.
    if (state.Get() >= 2) {
        hog->foldAmount = progress.Get();
        if (particles) {
            // Folded away: no new particles, the live ones finish.
            if (progress.Get() >= 1)
                particles->StopEmission();
            particles->Update(dt);
        }
    }
}

void CHogSpriteModel::Render()
{
    DrawSprite();
    // Exactly 2, while Update accepts anything from 2 up: a higher state keeps the particles
    // running but undrawn.
    if (state.Get() == 2 && particles)
        particles->Render();
}
