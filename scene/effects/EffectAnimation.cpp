/*
 * Holds stateless helpers over an animator or a visual: they load and start an effects file,
 * retime a fade and write handles by path. A missing animation, function or handle is answered
 * with false.
 */
#include "scene/effects/EffectAnimation.h"

#include "animation/CAnimFunction.h"
#include "animation/CAnimator.h"
#include "scene/entities/CVisual.h"

std::unique_ptr<CAnimator> LoadEffectAnimator(const std::string& file, const std::string& animation)
{
    auto animator = std::make_unique<CAnimator>();
    animator->Load(file, false);
    if (!animation.empty())
        animator->SetAnimation(animation);
    animator->UpdateAnimations(0.01f);
    return animator;
}

bool IsAnimationPlaying(CAnimator& animator)
{
    CAnimator::CAnim* current = animator.GetCurrentAnimation();
    return current && current->IsPlaying();
}

bool PlayFadeFrom(CAnimator& animator, const std::string& animation, const std::string& function, float value,
                  float time, int timeKey)
{
    CAnimator::CAnim* anim = animator.GetAnimation(animation);
    if (!anim)
        return false;
    auto* fade = SafeCast<CAnimFunction1D>(anim->FindFunction(function));
    // With the last key as the default, two keys keep the start value and the end time on separate
    // keys.
    const bool rewritten = fade && fade->spline.keys.size() >= 2;
    if (rewritten) {
        auto& keys = fade->spline.keys;
        keys.front().value = value;
        const size_t last = keys.size() - 1;
        // A negative or too large timeKey falls back to the last key: with 3 keys, -1 and 7 both
        // give index 2, while 1 stays 1. The other keys keep their times.
        keys[timeKey < 0 || static_cast<size_t>(timeKey) > last ? last : static_cast<size_t>(timeKey)].t = time;
    }
    animator.SetAnimation(animation);
    return rewritten;
}

bool SetVectorHandle(CAnimator& animator, const std::string& path, float x, float y)
{
    auto* handle = SafeCast<CVectorHandle>(animator.GetHandle(path));
    if (handle)
        handle->Set(TVec2(x, y));
    return handle != nullptr;
}

bool SetFloatHandle(CAnimator& animator, const std::string& path, float value)
{
    auto* handle = SafeCast<CFloatHandle>(animator.GetHandle(path));
    if (handle)
        handle->Set(value);
    return handle != nullptr;
}

TVec2 DrawnPosition(CVisual& visual)
{
    if (const TVec2* cached = visual.GetCachedPos())
        return *cached;
    const TPoint pos = visual.GetPos();
    return TVec2(static_cast<float>(pos.x), static_cast<float>(pos.y));
}
