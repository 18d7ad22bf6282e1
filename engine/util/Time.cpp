/*
 * Reads a monotonic clock for elapsed milliseconds and the wall clock for seeds, unless an
 * installed source replaces both.
 */
#include "engine/util/Time.h"

#include <chrono>
#include <ctime>

namespace {
const auto processStart = std::chrono::steady_clock::now();

std::function<int32_t()>& TimeSource()
{
    // Built on first use, so it is ready even during static initialisation.
    static std::function<int32_t()> source;
    return source;
}
} // namespace

int32_t GetTimeMs()
{
    if (TimeSource())
        return TimeSource()();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - processStart);
    return static_cast<int32_t>(static_cast<uint32_t>(ms.count()));
}

uint32_t GetClockSeed()
{
    // The source counts milliseconds: 2500 gives seed 2.
    if (TimeSource())
        return static_cast<uint32_t>(TimeSource()()) / 1000;
    return static_cast<uint32_t>(std::time(nullptr));
}

void SetTimeSourceForTest(std::function<int32_t()> source) { TimeSource() = std::move(source); }
