/*
 * Runs an effect from an animator loaded out of a file, and gives other code access to its handles
 * and function keys. Update advances the models, then the animations, and only then decides
 * whether the effect is done. An effect built without an animator draws nothing, ignores updates
 * and setters, and answers lookups with null or a default vector. The free functions at the end
 * change a loaded animator in place and leave it as it was when the path or key does not fit.
 */
#include "scene/effects/CScriptEffect.h"

#include "animation/CHandle.h"
#include "scene/effects/EffectAnimation.h"

CScriptEffect::CScriptEffect(const std::string& file, const std::string& animation)
    : animationName(animation), animator(LoadEffectAnimator(file, animation))
{
}

CScriptEffect::CScriptEffect() = default;

CScriptEffect::~CScriptEffect() = default;

void CScriptEffect::Draw()
{
    if (animator)
        animator->Render();
}

void CScriptEffect::Update(float dt)
{
    if (!animator)
        return;
    animator->UpdateModels(dt);
    animator->UpdateAnimations(dt);
    // This test replaces the one below: a stopped animation does not end the effect while
    // particles live, and a running one does not keep it going.
    if (waitForParticles) {
        if (!animator->HasLiveParticles())
            SetDone();
        return;
    }
    CAnimator::CAnim* anim = animator->GetCurrentAnimation();
    // Without an animation the effect never ends by itself.
    if (anim && !anim->IsPlaying())
        SetDone();
}

void CScriptEffect::SetAnimation(const std::string& name)
{
    if (animator)
        animator->SetAnimation(name);
}

CAnimator::CAnim* CScriptEffect::GetCurrentAnimation() const
{
    return animator ? animator->GetCurrentAnimation() : nullptr;
}

void CScriptEffect::Restart()
{
    if (!animator)
        return;
    // Plays the name given at construction, even if SetAnimation has started another one since.
    animator->SetAnimation(animationName);
    animator->UpdateModels(0);
    animator->UpdateAnimations(0);
}

void CScriptEffect::SetPos(float x, float y)
{
    if (!animator)
        return;
    if (auto* pos = SafeCast<CVectorHandle>(animator->GetHandle("pos.h")))
        pos->Set(TVec2(x, y));
}

TVec2 CScriptEffect::GetVector(const std::string& path) { return animator ? animator->GetVector(path) : TVec2(); }

CHandle* CScriptEffect::GetHandle(const std::string& path) { return animator ? animator->GetHandle(path) : nullptr; }

void SetAnimatorFloat(CAnimator& animator, const std::string& path, float value)
{
    // A handle of another type is skipped just like a missing one.
    if (auto* handle = SafeCast<CFloatHandle>(animator.GetHandle(path)))
        handle->Set(value);
}

namespace {
// TFunction must match the stored function's class: a float sent to a 2D function fails the cast
// and gives false.
template <class TFunction, class TValue>
bool SetKey(CAnimator& animator, const std::string& animation, const std::string& function, int key,
            const TValue& value)
{
    CAnimator::CAnim* anim = animator.GetAnimation(animation);
    auto* f = anim ? SafeCast<TFunction>(anim->FindFunction(function)) : nullptr;
    // Keys count from 0, so with three keys 0 to 2 are accepted and 3 is refused.
    if (!f || key < 0 || key >= static_cast<int>(f->spline.keys.size()))
        return false;
    // Only the value is replaced; the key's other data and the number of keys stay.
    f->spline.keys[static_cast<size_t>(key)].value = value;
    return true;
}
} // namespace

bool SetFunctionKey(CAnimator& animator, const std::string& animation, const std::string& function, int key,
                    const TVec2& value)
{
    return SetKey<CAnimFunction2D>(animator, animation, function, key, value);
}

bool SetFunctionKey(CAnimator& animator, const std::string& animation, const std::string& function, int key,
                    float value)
{
    return SetKey<CAnimFunction1D>(animator, animation, function, key, value);
}
