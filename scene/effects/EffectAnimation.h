#pragma once
#include <memory>
#include <string>

class CAnimator;
class CVisual;
struct TVec2;

// Small steps that the animated effects of the hint, completion and shine
// family share: loading an effects file the way a script effect does, the
// playing test of the current animation, and fades that start from where a
// panel stands.

// A new animator loaded from an effects file with the animation started (none
// for an empty name) and advanced once by 0.01 s; its models are not updated.
std::unique_ptr<CAnimator> LoadEffectAnimator(const std::string& file, const std::string& animation);

// The animator's current animation is still playing (false without one).
bool IsAnimationPlaying(CAnimator& animator);

// Rewrites the 1D function of that name in an animation so that it starts at
// value and takes its key timeKey (-1: the last key) at time; then plays the
// animation. False, with nothing rewritten, when the animation or function is
// missing or has fewer than two keys (the animation still plays when it exists).
bool PlayFadeFrom(CAnimator& animator, const std::string& animation, const std::string& function, float value,
                  float time, int timeKey);

// Set a vector or float handle of the animator by path; false when it has none
// of that kind there.
bool SetVectorHandle(CAnimator& animator, const std::string& path, float x, float y);
bool SetFloatHandle(CAnimator& animator, const std::string& path, float value);

// The position a visual was last drawn at (its cached position), or its
// position when it has not been drawn yet.
TVec2 DrawnPosition(CVisual& visual);
