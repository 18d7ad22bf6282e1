#include "views/effects/CCharacterEffect.h"

#include "animation/CAnimator.h"
#include "engine/data/TStringTable.h"
#include "engine/text/CText.h"

namespace {
// Fade in and fade out each take this long.
constexpr float kFadeSeconds = 0.35f;

void SetFloat(CAnimator& animator, const std::string& path, float value)
{
    if (auto* h = SafeCast<CFloatHandle>(animator.GetHandle(path)))
        h->Set(value);
}

void SetVector(CAnimator& animator, const std::string& path, const TVec2& value)
{
    if (auto* h = SafeCast<CVectorHandle>(animator.GetHandle(path)))
        h->Set(value);
}
} // namespace

CCharacterEffect::CCharacterEffect(const std::string& file, float px, float py, bool autoHide)
    : animator(std::make_unique<CAnimator>())
{
    animator->Load(file, false);
    animator->Update(0);
    fader.bubble = animator->GetModel("bubble");
    fader.text = SafeCast<CText>(animator->GetModel("bubble_text"));
    fader.autoHide = autoHide;
    SetTransparency(0);
    fader.state = kHidden;
    if (px > 0 || py > 0) {
        SetVector(*animator, "bubble_pivot.h", TVec2(px, py));
        pivotX = px;
        pivotY = py;
    } else {
        pivotX = animator->GetFloat("bubble_pivot.h.x");
        pivotY = animator->GetFloat("bubble_pivot.h.y");
    }
}

CCharacterEffect::~CCharacterEffect() = default;

void CCharacterEffect::SetTransparency(float alpha)
{
    SetFloat(*animator, "bubble.trans", alpha);
    SetFloat(*animator, "bubble_text.trans", alpha);
    animator->UpdateModels(0);
    animator->UpdateAnimations(0);
}

bool CCharacterEffect::SetText(const std::string& key, float seconds)
{
    const std::string entry = GetString(key);
    if (entry.empty())
        return false;
    fader.displayTime = seconds;
    if (fader.text)
        fader.text->SetText(entry);
    fader.elapsed = 0;
    fader.state = kFadingIn;
    displayTimeLeft = seconds;
    const float w = fader.text ? fader.text->style.measuredWidth : 0;
    const float h = fader.text ? fader.text->style.measuredHeight : 0;
    SetVector(*animator, "bubble.size", TVec2(w, h));
    SetVector(*animator, "bubble_pivot.h", TVec2(pivotX, pivotY + h * 0.5f));
    idle = false;
    return true;
}

void CCharacterEffect::StepFader(float dt)
{
    // In this order, so that a state reached in this step does its work in it
    // too; only the display time starts in the step after the bubble is fully
    // shown, so that no part of the fade-in is taken from it.
    if (fader.state == kFadingIn) {
        if (fader.elapsed < kFadeSeconds) {
            SetTransparency(fader.elapsed / kFadeSeconds);
            fader.elapsed += dt;
        }
        if (fader.elapsed >= kFadeSeconds) {
            SetTransparency(1);
            fader.state = kShown;
            return;
        }
    }
    if (fader.state == kShown) {
        if (fader.displayTime > 0)
            fader.displayTime -= dt;
        // Without auto-hide the bubble stays until its owner hides it.
        if (fader.displayTime <= 0 && fader.autoHide) {
            fader.elapsed = 0;
            fader.state = kFadingOut;
        }
    }
    if (fader.state == kFadingOut) {
        if (fader.elapsed < kFadeSeconds) {
            SetTransparency(1 - fader.elapsed / kFadeSeconds);
            fader.elapsed += dt;
        }
        if (fader.elapsed >= kFadeSeconds) {
            SetTransparency(0);
            fader.state = kHidden;
            fader.elapsed = 0;
        }
    }
}

void CCharacterEffect::Update(float dt)
{
    animator->UpdateModels(dt);
    animator->UpdateAnimations(dt);
    // The text's time runs while its bubble is fully shown: the reader gets
    // all of it, however long the fade-in took in frames.
    const bool shown = fader.state == kShown;
    StepFader(dt);
    if (!idle) {
        if (shown)
            displayTimeLeft -= dt;
        if (displayTimeLeft <= 0)
            idle = true;
    }
}

void CCharacterEffect::Draw()
{
    if (!(idle && fader.state == kHidden))
        animator->Render();
}

bool CCharacterEffect::IsBubbleTransparent() { return animator->GetFloat("bubble.trans") == 0; }

void CCharacterEffect::HideBubbleAtOnce()
{
    displayTimeLeft = 0;
    idle = true;
    SetTransparency(0);
    fader.elapsed = 0;
    fader.state = kHidden;
    animator->UpdateModels(0);
    animator->UpdateAnimations(0);
}

void CCharacterEffect::StartBubbleFadeOut()
{
    fader.elapsed = 0;
    fader.state = kFadingOut;
}

void CCharacterEffect::CutShort()
{
    displayTimeLeft = 0;
    fader.displayTime = 0;
    StartBubbleFadeOut();
}
