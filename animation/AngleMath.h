#pragma once
#include "engine/util/TMath.h"

// Direction of v in radians, in (0, 2π]: a vector along +x gives 2π, not 0.
// Computed with the game's own constants so that angles compare as stored.
float GetVectorAngle(TVec2 v);
// Whole degrees in 0..359; the half-degree rounding truncates toward zero, so a
// negative angle comes out up to one degree toward zero (-90° gives 271).
int RadiansToDegrees(float a);
