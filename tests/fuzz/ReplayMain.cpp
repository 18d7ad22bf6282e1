// Replays every file of the folders (or files) named on the command line through
// a fuzz harness, so that the seed corpus runs in every build without libFuzzer;
// fails when no input reached the harness's reader (FuzzReach.h).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/FuzzReach.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// True when the input reached the harness's reader.
static bool ReplayFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t before = FuzzReachedSoFar();
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return FuzzReachedSoFar() > before;
}

int main(int argc, char** argv)
{
    int count = 0, reached = 0;
    for (int i = 1; i < argc; ++i) {
        // Absolute first: a harness may enter a working folder of its own on its first input.
        std::filesystem::path arg = std::filesystem::absolute(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
                if (entry.is_regular_file()) {
                    reached += ReplayFile(entry.path());
                    ++count;
                }
            }
        } else if (std::filesystem::is_regular_file(arg)) {
            reached += ReplayFile(arg);
            ++count;
        }
    }
    std::printf("replayed %d inputs, %d of them reached the reader\n", count, reached);
    return count > 0 && !FuzzReachedNothing(argv[0]) ? 0 : 1;
}
