#pragma once
#include <cstdint>
#include <functional>

// Milliseconds of wall time since the process started, on a monotonic clock:
// the time base of frames, sounds, textures and videos. Kept in 32 bits as the
// game's arithmetic expects; callers that subtract must allow for a wrap.
int32_t GetTimeMs();

// What "seeded with the time" seeds the random generator with: the wall
// clock's seconds; while a test clock is set, that clock's seconds, so that a
// run on a fixed-step clock repeats.
uint32_t GetClockSeed();

// Replaces the clock (tests); an empty function restores the real one.
void SetTimeSourceForTest(std::function<int32_t()> source);
