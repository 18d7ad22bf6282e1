#pragma once
#include <memory>
#include <string>

#include "animation/CAnimator.h"
#include "scene/effects/CBaseEffect.h"

class CHandle;

// An effect whose whole look lives in an effects file: it owns an animator
// loaded from that file, plays one named animation of it and is done once
// that animation has stopped (or, when asked to wait for particles, once no
// particle system of the animator has a live particle).
class CScriptEffect : public CBaseEffect {
    QM_CLASS(CScriptEffect, CBaseEffect)
public:
    // Loads the file, starts the animation (none for an empty name) and
    // advances it by 0.01 s (the models are not updated yet).
    CScriptEffect(const std::string& file, const std::string& animation);
    // No animator: the derived effect builds its own.
    CScriptEffect();
    ~CScriptEffect() override;

    void Draw() override;
    void Update(float dt) override;
    const char* GetLogName() const override { return "CScriptEffect"; }

    // Starts another animation of the animator; the remembered name stays.
    void SetAnimation(const std::string& name);
    CAnimator::CAnim* GetCurrentAnimation() const;
    // The remembered animation again from its start, models and animations updated by 0.
    void Restart();
    // The animator's vector "pos.h".
    void SetPos(float x, float y);
    TVec2 GetVector(const std::string& path);
    CHandle* GetHandle(const std::string& path);
    CAnimator* GetAnimator() const { return animator.get(); }
    const std::string& GetAnimationName() const { return animationName; }

    // Done when no particle system holds a live particle, whatever the animation does.
    bool waitForParticles = false;

protected:
    std::string animationName;
    std::unique_ptr<CAnimator> animator;
};

// The float handle at path, set when it exists.
void SetAnimatorFloat(CAnimator& animator, const std::string& path, float value);
// Sets the value of key number `key` of a 2D or 1D function of an animation;
// false when the animation, the function or the key is missing.
bool SetFunctionKey(CAnimator& animator, const std::string& animation, const std::string& function, int key,
                    const TVec2& value);
bool SetFunctionKey(CAnimator& animator, const std::string& animation, const std::string& function, int key,
                    float value);
