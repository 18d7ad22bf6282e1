#include "animation/CHogSpriteModel.h"

#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"

CHogSpriteModel::CHogSpriteModel(CAnimator* owner_, const std::string& name_)
    : CSpriteAnimModel(owner_, name_, false, false), state("state"), progress("progress")
{
    sprite = std::make_unique<THogSprite>();
    state.AttachTo(*this);
    progress.AttachTo(*this);
}

CHogSpriteModel::~CHogSpriteModel() { ForgetChildren(); }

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
    state.Set(2);
    // The particle system comes from the scene folder's model maker; its emitter
    // and geometry (particleTexture, emitterScript) are that folder's to set up.
    if (owner)
        particles.reset(SafeCast<CAnimModel>(CAnimator::CreateModel("part_system", "part_sys", *owner)));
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
    if (state.Get() >= 2) {
        hog->foldAmount = progress.Get();
        if (particles)
            particles->Update(dt);
    }
}

void CHogSpriteModel::Render()
{
    DrawSprite();
    if (state.Get() == 2 && particles)
        particles->Render();
}
