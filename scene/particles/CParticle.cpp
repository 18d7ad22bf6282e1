#include "scene/particles/CParticle.h"

#include <cmath>

#include "animation/CSpriteAnimModel.h"
#include "scene/particles/CParticleParams.h"

namespace {

// The cosine and sine of TVec2::Rotate(1.5707964), worked out once.
const float kSideCos = std::cos(-1.5707964f);
const float kSideSin = std::sin(-1.5707964f);

// The wobble pushes sideways: the direction of flight turned a quarter turn.
inline TVec2 Side(float vx, float vy)
{
    TVec2 d(vx, vy);
    d.Normalize();
    return TVec2(d.x * kSideCos + d.y * kSideSin, -d.x * kSideSin + d.y * kSideCos);
}


} // namespace

void CParticle::Reset()
{
    x = y = vx = vy = ax = ay = friction = 0;
    angle = spin = age = life = 0;
    gx = gy = 0;
    wobblePhase = wobbleCycles = wobbleAmplitude = 0;
    scale = sizeFactor = baseSize = 1;
    params = nullptr;
    color = 0;
}

float CParticle::Move(float dt, bool withGravity)
{
    age += dt;
    angle += spin * dt;
    // A particle without life ends at its first step; until then it sits at the start of its curves.
    const float f = life != 0 ? age / life : 0;
    const TVec2 side = Side(vx, vy);
    const float w = std::cos(f * wobbleCycles * 2 * kPi + wobblePhase) * params->wobble.Evaluate(f) * wobbleAmplitude;
    vx += dt * (ax + (withGravity ? gx : 0) + side.x * w);
    vy += dt * (ay + (withGravity ? gy : 0) + side.y * w);
    x += vx * dt;
    y += vy * dt;
    scale = params->sizeCurve.Evaluate(f) * sizeFactor * baseSize;
    return f;
}

void CParticle::Colour(float f, float factor)
{
    color = params->ColourAt(f, factor);
}

bool CParticleSimple::Update(float dt)
{
    const float f = Move(dt, true);
    Colour(f, 1.0f);
    return age <= life;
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
    TPoint at(TruncToInt(x), TruncToInt(y));
    return model->TestAlpha(at, 10) && age <= life;
}
