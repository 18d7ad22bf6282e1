// Feeds arbitrary bytes to the animated-picture reader, then plays what it
// accepted into a texel buffer the size of the canvas.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/TApngReader.h"
#include "tests/fuzz/FuzzReach.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    TApngReader reader("fuzz.apng", bytes);
    if (!reader.IsValid())
        return 0;
    FuzzReached();
    int w = int(reader.GetWidth()), h = int(reader.GetHeight());
    std::vector<uint8_t> texels(size_t(w) * h * 4);
    if (const TApngFrame* first = reader.NextFrame())
        CopyFrameToTexels(*first, texels.data(), w * 4, w, h);
    reader.Step(1.0f, [&](const TApngFrame& f) { CopyFrameToTexels(f, texels.data(), w * 4, w, h); });
    return 0;
}
