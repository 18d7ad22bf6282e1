/*
 * Rocks a sprite by setting its angle from the sine of a phase.
 */
#include "animation/CSpriteLeaf.h"

#include <cmath>

namespace {
constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;
} // namespace

CSpriteLeaf::CSpriteLeaf(CAnimator* owner_, const std::string& name_)
    : CSpriteAnimModel(owner_, name_, true, false), arg("arg")
{
    arg.AttachTo(*this);
}

CSpriteLeaf::~CSpriteLeaf() { ForgetChildren(); }

void CSpriteLeaf::Update(float dt)
{
    CSpriteAnimModel::Update(dt);
    lastPhase = arg.Get();
    // A phase of pi/2 gives one degree, about 0.01745 radians.
    angle.Set(std::sin(lastPhase) * kRadiansPerDegree);
}
