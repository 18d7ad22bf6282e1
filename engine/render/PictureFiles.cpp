#include "engine/render/PictureFiles.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <lodepng.h>

#include "engine/util/Log.h"

namespace {

// Big-endian unsigned number of n bytes; false at the end of the file.
bool ReadBigEndian(std::FILE* file, int n, uint32_t& out)
{
    out = 0;
    for (int i = 0; i < n; ++i) {
        int c = std::fgetc(file);
        if (c == EOF)
            return false;
        out = out << 8 | static_cast<uint32_t>(c);
    }
    return true;
}

bool IsStartOfFrame(int marker)
{
    return (marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC5 && marker <= 0xCB) ||
           (marker >= 0xCD && marker <= 0xCF);
}

}  // namespace

TVec2 ReadPngSize(std::FILE* file)
{
    if (std::fseek(file, 8, SEEK_CUR) != 0)
        return {};
    static const char kName[] = "IHDR";
    int state = 0;
    for (;;) {
        int c = std::fgetc(file);
        if (c == EOF)
            return {};
        // A wrong byte in the middle restarts the match without being tested as an I.
        if (c == kName[state])
            ++state;
        else
            state = 0;
        if (state == 4)
            break;
    }
    uint32_t w = 0, h = 0;
    if (!ReadBigEndian(file, 4, w) || !ReadBigEndian(file, 4, h))
        return {};
    return {static_cast<float>(w), static_cast<float>(h)};
}

TVec2 ReadJpegSize(std::FILE* file)
{
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return {};
    if (std::fgetc(file) != 0xFF || std::fgetc(file) != 0xD8)
        return {};
    for (;;) {
        int c = std::fgetc(file);
        if (c == EOF || c == 0xDA)
            return {};
        if (c != 0xFF)
            continue;
        int marker = std::fgetc(file);
        if (marker == EOF || marker == 0xDA)
            return {};
        if (marker == 0xD9)
            continue;
        uint32_t length = 0;
        if (!ReadBigEndian(file, 2, length))
            return {};
        if (IsStartOfFrame(marker)) {
            uint32_t h = 0, w = 0;
            if (std::fgetc(file) == EOF || !ReadBigEndian(file, 2, h) || !ReadBigEndian(file, 2, w))
                return {};
            return {static_cast<float>(w), static_cast<float>(h)};
        }
        // A length below 2 would step backwards and read the same bytes forever.
        if (length < 2 || std::fseek(file, static_cast<long>(length) - 2, SEEK_CUR) != 0)
            return {};
    }
}

namespace {

struct SJpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<SJpegError*>(info->err)->jump, 1);
}

// Only plain data lives across the jump, so no destructor is skipped.
bool DecodeJpeg(const uint8_t* bytes, size_t size, int& w, int& h, uint8_t** pixels)
{
    jpeg_decompress_struct info;
    SJpegError error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = OnJpegError;
    // The library's own warnings would add lines; failures get our one message.
    error.base.output_message = [](j_common_ptr) {};
    uint8_t* volatile out = nullptr;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(out);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    w = static_cast<int>(info.output_width);
    h = static_cast<int>(info.output_height);
    out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(w) * h * 4));
    if (!out || info.output_components != 3)
        std::longjmp(error.jump, 1);
    while (info.output_scanline < info.output_height) {
        uint8_t* row = out + static_cast<size_t>(info.output_scanline) * w * 4;
        JSAMPROW rgbRow = row + static_cast<size_t>(w);  // decode into the row's tail, then spread
        jpeg_read_scanlines(&info, &rgbRow, 1);
        for (int x = 0; x < w; ++x) {
            uint8_t r = rgbRow[3 * x], g = rgbRow[3 * x + 1], b = rgbRow[3 * x + 2];
            row[4 * x] = r;
            row[4 * x + 1] = g;
            row[4 * x + 2] = b;
            row[4 * x + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    *pixels = out;
    return true;
}

}  // namespace

bool DecodePicture(const uint8_t* bytes, size_t size, const std::string& name, SPicture& out)
{
    out = SPicture();
    if (bytes && size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
        int w = 0, h = 0;
        uint8_t* pixels = nullptr;
        if (DecodeJpeg(bytes, size, w, h, &pixels) && w > 0 && h > 0) {
            out.width = w;
            out.height = h;
            out.rgba.reset(pixels);
            return true;
        }
        LogError("render: cannot decode picture: %s", name.c_str());
        return false;
    }
    unsigned char* pixels = nullptr;
    unsigned w = 0, h = 0;
    unsigned err = bytes ? lodepng_decode32(&pixels, &w, &h, bytes, size) : 1;
    if (err || !pixels || w == 0 || h == 0) {
        std::free(pixels);
        LogError("render: cannot decode picture: %s", name.c_str());
        return false;
    }
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.rgba.reset(pixels);
    return true;
}
