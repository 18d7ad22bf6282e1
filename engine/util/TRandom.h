#pragma once
#include <cstdint>

// The engine's one random generator, with the sequence the game's formulas were
// tuned on: a linear congruential generator giving 0..kRandMax (seed 1 starts
// 41, 18467, 6334, ...). Every random draw of the engine and the game goes
// through it, so that a test can seed it and replay a run.
constexpr int kRandMax = 32767;

int EngineRand();
void EngineSrand(uint32_t seed);
