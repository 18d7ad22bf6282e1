#pragma once
#include <memory>

#include "animation/CInsect.h"
#include "engine/util/TSafePointer.h"
#include "scene/effects/CBaseEffect.h"

class CAnimator;
class CBaseEntity;
class CParticleSystem;

// Draws the top parts of a found hidden-object item above the scene while
// the item folds away; done as soon as the item is no longer found or gone.
class CHogDoneEffect : public CBaseEffect {
public:
    explicit CHogDoneEffect(CBaseEntity* item);
    void Draw() override;
    void Update(float dt) override;
    const char* GetLogName() const override { return "CHogDoneEffect"; }

private:
    std::unique_ptr<TSafePointer<CBaseEntity*>> item;
};

// A found item's trail: the particle system "part1" of
// "effects/hog_fly_effect.xml" moves along a curve from the item to its task
// on the hidden-object panel in 1.5 s, dipping below the start and rising
// into the end. On arrival the emitter stops and the item is counted, marked
// "del" and taken out of its view (unless the view keeps collected items);
// the effect is done once the trail has died out. An item deleted during the
// flight gets no end action.
class CHogFlyEffect : public CBaseEffect {
    QM_CLASS(CHogFlyEffect, CBaseEffect)
public:
    static constexpr float kFlightSeconds = 1.5f;
    static constexpr float kCurveOffset = 100.0f;

    // Points on the screen.
    CHogFlyEffect(CBaseEntity* item, float startX, float startY, float endX, float endY);
    ~CHogFlyEffect() override;

    void Draw() override;
    void Update(float dt) override;
    // Once, and only while the item exists.
    void OnFinish() override;
    const char* GetLogName() const override { return "CHogFlyEffect"; }

    const BezierCurve& GetCurve() const { return curve; }
    CParticleSystem* GetParticles() const { return particles; }
    bool IsFinished() const { return finished; }

private:
    // Runs the end action unless it ran already.
    void Arrive();
    void PlaceSource(const TVec2& p);

    std::unique_ptr<CAnimator> animator;
    BezierCurve curve;
    float elapsed = 0;
    CParticleSystem* particles = nullptr;  // the animator's model "part1"
    TSafePointer<CBaseEntity*> item;
    bool finished = false;
};
