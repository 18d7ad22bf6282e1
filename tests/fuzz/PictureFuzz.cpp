// Feeds arbitrary bytes to the picture decoder (PNG or JPEG by their
// signature) and the size readers of both, then reads every decoded texel.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/render/PictureFiles.h"
#include "tests/fuzz/FuzzReach.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (TVec2 (*reader)(std::FILE*) : {ReadPngSize, ReadJpegSize}) {
        if (std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb")) {
            reader(file);
            std::fclose(file);
        }
    }
    SPicture picture;
    if (!DecodePicture(data, size, "fuzz.png", picture))
        return 0;
    FuzzReached();
    unsigned sum = 0;
    for (size_t i = 0; i < size_t(picture.width) * picture.height * 4; ++i)
        sum += picture.Data()[i];
    return sum == 0xFFFFFFFF ? 1 : 0;
}
