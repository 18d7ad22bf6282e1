// The count of what a run's inputs reached, and its check (FuzzReach.h).
#include "tests/fuzz/FuzzReach.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {
size_t gReached = 0;
std::string gProgram;

void CheckAtExit()
{
    // Other exit handlers (the leak check among them) are skipped: the run has failed.
    if (FuzzReachedNothing(gProgram.c_str()))
        _exit(1);
}
} // namespace

void FuzzReached(size_t count) { gReached += count; }

size_t FuzzReachedSoFar() { return gReached; }

bool FuzzReachedNothing(const char* program)
{
    if (gReached > 0)
        return false;
    std::fprintf(stderr, "%s: no input reached the harness's reader\n",
                 std::filesystem::path(program).filename().c_str());
    return true;
}

// libFuzzer hands its command line here before the first input. Named files
// and no folder: the inputs are only run (a corpus replay), and the run is
// checked at exit; a folder means a fuzzing session, which is not checked.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    bool files = false;
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (arg[0] == '-')
            continue;
        std::error_code error;
        if (!std::filesystem::is_regular_file(arg, error))
            return 0;
        files = true;
    }
    if (files) {
        gProgram = (*argv)[0];
        std::atexit(CheckAtExit);
    }
    return 0;
}
