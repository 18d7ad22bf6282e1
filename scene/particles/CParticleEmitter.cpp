/*
 * Makes the particles of a system: a source shape gives the birth point, a destination shape the
 * heading, and the parameters the values drawn for each particle. Once its delay is over, the
 * simple emitter compares the owner's live count with its target and emits to fill the gap, taking
 * each particle from the owner and handing it back launched. The owner must outlive the emitter,
 * which calls it even while being destroyed.
 */
#include "scene/particles/CParticleEmitter.h"

#include <algorithm>
#include <typeinfo>

#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TRandom.h"
#include "scene/particles/CParticle.h"
#include "scene/particles/CParticleGizmo.h"
#include "scene/particles/CParticleParams.h"
#include "scene/particles/CParticleSystem.h"

CParticleEmitter::CParticleEmitter(CParticleSystem* owner_) : owner(owner_) {}

CParticleEmitter::~CParticleEmitter()
{
    // The setters make the owner drop the shapes' handles and retire the live particles before the
    // objects these refer to are deleted.
    SetSource(nullptr);
    SetDestination(nullptr);
    SetParams(nullptr);
}

void CParticleEmitter::ReplaceShape(std::unique_ptr<CParticleGizmo>& slot, std::unique_ptr<CParticleGizmo> shape)
{
    // The assignment below deletes the old shape, so the owner has to let go of its handle first.
    if (slot)
        owner->DropHandle(*slot);
    slot = std::move(shape);
    if (slot)
        owner->AdoptHandle(*slot);
}

void CParticleEmitter::SetSource(std::unique_ptr<CParticleGizmo> shape) { ReplaceShape(source, std::move(shape)); }

void CParticleEmitter::SetDestination(std::unique_ptr<CParticleGizmo> shape)
{
    ReplaceShape(destination, std::move(shape));
}

void CParticleEmitter::SetParams(std::unique_ptr<CParticleParams> newParams)
{
    // Live particles read their parameters every update: they go with them.
    if (params)
        owner->RetireAll();
    params = std::move(newParams);
}

void CParticleEmitter::Load(TXmlNode& node)
{
    TXmlNode* child = nullptr;
    while (node.NextChild(&child)) {
        if (child->IsName("CREATOR")) {
            auto created = std::make_unique<CParticleParams>(owner);
            created->Load(*child);
            SetParams(std::move(created));
            continue;
        }
        const bool isSource = child->IsName("SOURCE");
        if (!isSource && !child->IsName("DEST"))
            continue;
        const std::string type = child->GetAttribute("type");
        std::unique_ptr<CParticleGizmo> shape = MakeParticleGizmo(type, isSource, owner);
        if (!shape) {
            // A shape of unknown type is skipped, and one set earlier stays in place.
            LogError("particles: %s: no shape of type \"%s\" for %s", owner->GetName().c_str(), type.c_str(),
                     child->GetName().c_str());
            continue;
        }
        shape->LoadXml(*child);
        if (isSource)
            SetSource(std::move(shape));
        else
            SetDestination(std::move(shape));
    }
}

void CParticleEmitter::DrawDebug()
{
    if (source)
        source->DrawDebug();
    if (destination)
        destination->DrawDebug();
}

CParticleEmitterSimple::CParticleEmitterSimple(CParticleSystem* owner_)
    : CParticleEmitter(owner_), emission("emission"), scaleMult("scale_mult"), delay("delay"), instant("instant")
{
    // New particles' sizes are multiplied by this, so 1 leaves them as drawn.
    scaleMult.Set(1.0f);
    for (CFloatHandle* h : {&emission, &scaleMult, &delay, &instant})
        owner->AdoptHandle(*h);
}

CParticleEmitterSimple::~CParticleEmitterSimple()
{
    // The handles are members and die with the emitter, so the owner must not keep them.
    for (CFloatHandle* h : {&emission, &scaleMult, &delay, &instant})
        owner->DropHandle(*h);
}

// With a target of 0 the live count is never below it, so updates emit nothing more, while
// particles already born are left alone.
void CParticleEmitterSimple::StopEmission() { emission.Set(0); }

void CParticleEmitterSimple::Load(TXmlNode& node)
{
    const std::string system = owner->GetName();
    delay.Set(static_cast<float>(ReadNumber("particles", system, node, "delay", kTimeRange)));
    emission.Set(static_cast<float>(
        ReadWhole("particles", system, node, "count", {0, CParticleSystem::kMaxLiveParticles})));
    if (node.GetAttribute("instant_emit") == "true")
        instant.Set(1);
    // Missing counts as set: only the exact text "false" lets a delayed emitter catch up.
    oneAtATime = node.GetAttribute("once") != "false";
    // A share of the particles' life.
    if (!node.GetAttribute("init_time").empty())
        initialAge = static_cast<float>(ReadNumber("particles", system, node, "init_time", kUnitRange));
    CParticleEmitter::Load(node);
}

// The base class emits nothing on update; a derived class that does not override this counts as
// busy.
bool CParticleEmitter::IsAtRest() const { return typeid(*this) == typeid(CParticleEmitter); }

bool CParticleEmitterSimple::IsAtRest() const
{
    return typeid(*this) == typeid(CParticleEmitterSimple) &&
           static_cast<float>(owner->GetParticleCount()) >= emission.Get();
}

void CParticleEmitterSimple::Update(float dt)
{
    timer += dt;
    if (delay.Get() > timer || dt <= 0)
        return;
    // With a target of 50 and 20 alive this emits 30. Emissions further down come after the
    // starting age is cleared, so they begin at age 0.
    if (instant.Get() >= 1)
        EmitMany(TruncToInt(emission.Get() - static_cast<float>(owner->GetParticleCount())));
    // The starting age applies to the first burst only.
    initialAge = 0;
    // Counted again because the burst above may have filled the gap, or only part of it when
    // births failed.
    const int live = owner->GetParticleCount();
    if (static_cast<float>(live) < emission.Get()) {
        // Testing for a delay of 0 here also keeps the division below from dividing by zero.
        if (oneAtATime || delay.Get() == 0) {
            Emit();
            timer = 0;
            return;
        }
        // Catches up on a long step: a delay of 0.1 with the timer at 0.35 gives 3 particles, but
        // only 1 if 49 of 50 are alive. The remainder of 0.05 is lost when the timer restarts.
        EmitMany(std::min(TruncToInt(timer / delay.Get()), TruncToInt(emission.Get() - static_cast<float>(live))));
    }
    // Also restarts at full population, so a particle that dies later may wait up to a whole delay
    // for its replacement.
    timer = 0;
}

void CParticleEmitterSimple::EmitMany(int n)
{
    // A negative n, as when more are alive than the target, passes through and the loop runs no
    // times.
    n = std::min(n, CParticleSystem::kMaxLiveParticles - owner->GetParticleCount());
    for (int i = 0; i < n; ++i)
        Emit();
}

void CParticleEmitterSimple::Emit()
{
    const bool full = owner->GetParticleCount() >= CParticleSystem::kMaxLiveParticles;
    if (!source || !params || full || owner->WarmUpDone())
        return;
    std::unique_ptr<CParticle> p = owner->TakeParticle();
    // A bare pointer into the emitter's parameters; it stays valid because SetParams retires the
    // live particles before replacing them.
    p->params = params.get();
    const TVec2 at = BirthPoint(*p);
    // Runs even when no point was found, so a failed birth still uses up its random draws.
    Launch(*p, at);
    // A shape that found no point: the particle is not born.
    if (at.x == -1 || at.y == -1)
        return;
    owner->AddParticle(std::move(p));
}

TVec2 CParticleEmitterSimple::BirthPoint(CParticle& p)
{
    // Stays like this for a light particle on any other kind of shape, and Emit then drops the
    // particle.
    TVec2 at(-1, -1);
    if (p.IsLight()) {
        // Light particles need a light-source shape to be born on.
        if (auto* lights = SafeCast<CParticleGizmoLightFly>(source.get()))
            at = lights->RandomLightPoint(static_cast<CParticleLight&>(p));
    } else {
        at = source->GetRandomPoint();
    }
    p.x = at.x;
    p.y = at.y;
    return at;
}

void CParticleEmitterSimple::Launch(CParticle& p, const TVec2& at)
{
    const CParticleGeometry* geometry = owner->GetGeometry();
    // A draw below one half flips the particle; otherwise it keeps the flag it
    // has, so a particle taken from the pool stays flipped from its last life.
    if (geometry && geometry->randomFlip && static_cast<float>(EngineRand()) / kRandMax < 0.5f)
        p.flipped = true;
    p.life = params->life.Draw();
    p.gx = params->gravity * params->gravityDirection.x;
    p.gy = params->gravity * params->gravityDirection.y;
    // A starting age of 0.5 and a life of 4 seconds give an age of 2.
    p.age = initialAge * p.life;
    if (destination) {
        const TVec2 d = destination->GetRandomPoint() - at;
        const float length = d.Length();
        // Only the direction is kept, scaled by the speed below: an offset of (3, 4) becomes (0.6,
        // 0.8), and a speed of 100 makes it (60, 80). A destination on the birth point has no
        // direction and would divide by zero.
        if (length != 0) {
            p.vx = d.x / length;
            p.vy = d.y / length;
        }
    }
    // With a speed the particle heads for the destination; without, the velocity pairs.
    const float speed = params->speed.Draw();
    // Replaces the heading set above, so the destination has no effect without a speed.
    if (speed <= 0) {
        p.vy = params->velocityY.Draw();
        p.vx = params->velocityX.Draw();
    } else {
        p.vx *= speed;
        p.vy *= speed;
    }
    // Copied at birth, so a later change of the handle affects new particles only. Move multiplies
    // it with the drawn base size and the size curve.
    p.sizeFactor = scaleMult.Get();
    const float acceleration = params->acceleration.Draw();
    p.ax *= acceleration;
    p.ay *= acceleration;
    p.friction = params->friction.Draw();
    p.baseSize = params->size.Draw();
    p.angle = params->angle.Draw();
    p.spin = params->spin.Draw();
    p.wobbleAmplitude = params->wobbleAmplitude.Draw();
    p.wobbleCycles = params->wobbleCycles.Draw();
    p.wobblePhase = params->wobblePhase.Draw();
}
