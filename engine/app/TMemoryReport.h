#pragma once
#include <cstddef>
#include <string>
#include <vector>

// What the heap holds at one moment, by owner, against the decoded bytes of
// the pictures the asset maps hold: the game's start-up report and the
// benchmarks print it. Taken on the main thread.
struct SMemoryReport {
    // A picture texture loaded by an asset map: its name and texel size.
    struct SPicture {
        std::string name;
        int width = 0, height = 0;
    };

    // Bytes handed out by the allocator and not given back (all threads).
    size_t heap = 0;
    // Picture textures of the asset maps (the blank-texture map aside) with
    // their texels, four bytes each: the decoded bytes of the pictures held.
    std::vector<SPicture> pictures;
    size_t pictureBytes = 0;
    // Blank textures (render targets, text renderings, video frames).
    int blanks = 0;
    size_t blankBytes = 0;
    // The device's own count of its textures' texels, and the CPU copies of
    // texels it keeps (for texel reads and rewritten textures).
    size_t deviceTexels = 0;
    size_t deviceCopies = 0;
    // Descriptions and dynamic objects: the archives read whole, and the loose
    // files converted once.
    size_t archives = 0;
    size_t looseFiles = 0;

    // What the heap may hold: 1.25 times the pictures' bytes and 32 MiB for
    // everything else (code data, scripts, fonts, sounds, windows).
    size_t HeapLimit() const { return pictureBytes + pictureBytes / 4 + (size_t(32) << 20); }
    // The heap not accounted to an owner above.
    size_t Rest() const;
};

SMemoryReport TakeMemoryReport();
// A few lines for the terminal, headed by where the report was taken.
std::string FormatMemoryReport(const SMemoryReport& report, const std::string& where);
