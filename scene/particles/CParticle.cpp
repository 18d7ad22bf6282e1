/*
 * Resets a particle for reuse and steps the kind tied to a sprite, which moves, takes its colour
 * and then checks the picture beneath it.
 */
#include "scene/particles/CParticle.h"

#include "animation/CSpriteAnimModel.h"

void CParticle::Reset()
{
    x = y = vx = vy = ax = ay = friction = 0;
    angle = spin = age = life = 0;
    gx = gy = 0;
    wobblePhase = wobbleCycles = wobbleAmplitude = 0;
    scale = sizeFactor = baseSize = 1;
    // Move reads the parameters unchecked, so they must be set again before the next update.
    params = nullptr;
    color = 0;
}

void CParticleLight::SetSource(CSpriteAnimModel* model) { source = model; }

CSpriteAnimModel* CParticleLight::GetSource() const { return SafeCast<CSpriteAnimModel>(source.GetRaw()); }

bool CParticleLight::Update(float dt)
{
    const float f = Move(dt, false);
    CSpriteAnimModel* model = GetSource();
    Colour(f, model ? model->trans.Get() : 0.0f);
    // A particle whose light source is gone has nothing to glow on.
    if (!model)
        return false;
    // Truncated toward zero: 12.9 tests pixel 12.
    TPoint at(TruncToInt(x), TruncToInt(y));
    return model->TestAlpha(at, 10) && age <= life;
}
