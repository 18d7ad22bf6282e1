#pragma once
// What the inputs of a run reached of a harness's reader. Each harness adds
// what its reader took of an input (elements read, pages acquired, views or
// entities built); a replay of a seed corpus in which no input reached the
// reader fails, so that a harness that feeds its reader nothing cannot pass.
// The replay main checks at its end; a libFuzzer program run over files alone
// (the corpus replay of scripts/setup.sh) checks at exit.
#include <cstddef>

// Adds count to what the run's inputs reached.
void FuzzReached(size_t count = 1);
// What the run's inputs have reached so far.
size_t FuzzReachedSoFar();
// True, with a line naming the program on standard error, when nothing was reached.
bool FuzzReachedNothing(const char* program);
