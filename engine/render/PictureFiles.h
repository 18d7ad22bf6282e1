#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/util/TMath.h"

// The size in a PNG header: the first "IHDR" after the 8-byte signature, then
// width and height as big-endian u32. (0, 0) when the file ends first.
TVec2 ReadPngSize(std::FILE* file);
// The size in the first start-of-frame segment of a JPEG file; (0, 0) when the
// file does not start with FF D8, the scan starts first or the file ends.
TVec2 ReadJpegSize(std::FILE* file);

// A decoded picture: width × height pixels, bytes R, G, B, A, rows from the
// top, in the decoder's own allocation (handed over, never copied).
struct SPicture {
    struct SFree {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    int width = 0, height = 0;
    std::unique_ptr<uint8_t, SFree> rgba;
    const uint8_t* Data() const { return rgba.get(); }
};

// Decodes PNG or JPEG bytes (told apart by their signature); false with one
// message naming the picture when the bytes cannot be decoded.
bool DecodePicture(const uint8_t* bytes, size_t size, const std::string& name, SPicture& out);
