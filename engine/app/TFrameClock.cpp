#include "engine/app/TFrameClock.h"

#include <algorithm>

TFrameClock FrameClock;

void TFrameClock::Start(int32_t nowMs)
{
    lastFrameMs = nowMs;
    previousFrameMs = 0;
}

float TFrameClock::Tick(int32_t nowMs)
{
    const uint32_t delta = static_cast<uint32_t>(nowMs) - static_cast<uint32_t>(lastFrameMs);
    lastFrameMs = nowMs;
    return static_cast<float>(std::min(delta, kMaxStepMs)) / 1000.0f;
}
