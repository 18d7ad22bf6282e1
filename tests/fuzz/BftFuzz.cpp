// Feeds arbitrary bytes to the bitmap-font reader; what it accepts must write
// back and read again to the same pages, and load as a font.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/text/BftFormat.h"
#include "engine/text/TFontManager.h"
#include "tests/fuzz/FuzzReach.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SBftFile file;
    if (!ReadBft(data, size, file, "fuzz"))
        return 0;
    FuzzReached(file.pages.size());
    std::vector<uint8_t> bytes;
    WriteBft(bytes, file);
    SBftFile again;
    if (!ReadBft(bytes.data(), bytes.size(), again, "fuzz") || again.pages.size() != file.pages.size())
        std::abort();
    TFontManager manager;
    if (!manager.AddFont("fuzz", data, size))
        std::abort();
    manager.HasGlyph('A', "fuzz");
    return 0;
}
