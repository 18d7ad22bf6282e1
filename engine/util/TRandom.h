#pragma once
#include <cstdint>

// The engine's one random generator, with the sequence the game's formulas were
// tuned on: a linear congruential generator giving 0..kRandMax (seed 1 starts
// 41, 18467, 6334, ...). Every random draw of the engine and the game goes
// through it, so that a test can seed it and replay a run.
constexpr int kRandMax = 32767;

int EngineRand();
void EngineSrand(uint32_t seed);

// Draws as the game's formulas make them. rand() / 32767, in double: a
// fraction from 0 to 1, both included.
double RandFraction();
// The whole part of RandFraction() × n: 0 .. n − 1, where the rare draw of
// exactly n becomes 0; 0 when n ≤ 0.
int RandIndex(int n);
// "Seeded with the time": the generator starts from the clock's seconds (a
// run on a fixed-step test clock repeats, GetClockSeed).
void EngineSrandFromClock();
