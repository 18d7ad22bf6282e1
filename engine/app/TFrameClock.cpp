/*
 * Turns two millisecond clock readings into a capped frame step; the unsigned subtraction stays
 * right when the counter wraps.
 */
#include "engine/app/TFrameClock.h"

#include <algorithm>

float TakeFrameStep(int32_t& lastFrameMs, int32_t nowMs)
{
    const uint32_t delta = static_cast<uint32_t>(nowMs) - static_cast<uint32_t>(lastFrameMs);
    lastFrameMs = nowMs;
    return static_cast<float>(std::min(delta, kMaxFrameStepMs)) / 1000.0f;
}
