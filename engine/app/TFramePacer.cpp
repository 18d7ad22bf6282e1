/*
 * Keeps a due time that moves on by one period per frame, so small errors in the sleeps do not add
 * up.
 */
#include "engine/app/TFramePacer.h"

namespace {
constexpr int kUnknownRefreshHz = 60;
// The target period is this share of the display's (about 5 % shorter).
constexpr int64_t kPeriodPerMille = 950;
} // namespace

void TFramePacer::SetRefreshRate(int hz)
{
    if (hz <= 0)
        hz = kUnknownRefreshHz;
    // At 60 Hz this gives 15833 µs, against 16666 for the display.
    periodUs = 1000000 * kPeriodPerMille / 1000 / hz;
}

int64_t TFramePacer::FrameDone(int64_t nowUs)
{
    if (periodUs == 0)
        SetRefreshRate(0);
    if (!started) {
        started = true;
        nextUs = nowUs;
        return 0;
    }
    nextUs += periodUs;
    if (nowUs < nextUs)
        return nextUs - nowUs;
    if (nowUs - nextUs > periodUs)
        nextUs = nowUs;
    return 0;
}
