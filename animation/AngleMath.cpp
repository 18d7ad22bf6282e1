/*
 * Turns a direction into an angle in radians, and an angle into whole degrees.
 */
#include "animation/AngleMath.h"

#include <cmath>

namespace {
constexpr double kPiApprox = 3.14159265;
constexpr double kTwoPiApprox = 6.2831853;
} // namespace

float GetVectorAngle(TVec2 v)
{
    v.Normalize();
    float x = v.x, y = v.y;
    // acos of |x| gives the acute angle to the x axis; the signs below place it in its quadrant.
    float ac = static_cast<float>(std::acos(static_cast<double>(std::fabs(x))));
    if (x > 0)
        return y > 0 ? ac : static_cast<float>(kTwoPiApprox - ac);
    return y > 0 ? static_cast<float>(kPiApprox - ac) : static_cast<float>(ac + kPiApprox);
}

int RadiansToDegrees(float a)
{
    int n = TruncToInt(a * 180.0 / kPiApprox + 0.5);
    n %= 360;
    if (n < 0)
        n += 360;
    return n;
}
