/*
 * Steps one shared 32-bit state and derives fractions, indexes and clock seeding from that single
 * sequence, so every draw shifts the ones after it.
 */
#include "engine/util/TRandom.h"

#include <atomic>

#include "engine/util/Time.h"

namespace {
std::atomic<uint32_t> randState{1};
}

int EngineRand()
{
    uint32_t next = randState.load(std::memory_order_relaxed) * 214013u + 2531011u;
    randState.store(next, std::memory_order_relaxed);
    // From seed 1 the state becomes 2745024, whose upper half is 41.
    return static_cast<int>((next >> 16) & 0x7fffu);
}

void EngineSrand(uint32_t seed) { randState.store(seed, std::memory_order_relaxed); }

double RandFraction() { return static_cast<double>(EngineRand()) / kRandMax; }

int RandIndex(int n)
{
    if (n <= 0)
        return 0;
    const int index = static_cast<int>(RandFraction() * n);
    return index >= n ? 0 : index;
}

void EngineSrandFromClock() { EngineSrand(GetClockSeed()); }
