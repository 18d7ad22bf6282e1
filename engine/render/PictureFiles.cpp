#include "engine/render/PictureFiles.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <lodepng.h>
#include <zlib.h>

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

// The size of a PNG's filtered scanlines (a filter byte before each row, each
// of the seven passes apart when interlaced): what its image data inflates
// to. Zero when it would not fit a size_t.
size_t ScanlineBytes(unsigned w, unsigned h, const LodePNGColorMode& color, bool interlaced)
{
    const size_t bpp = lodepng_get_bpp(&color);
    bool overflow = false;
    auto rows = [bpp, &overflow](size_t pw, size_t ph) {
        size_t bits = 0, bytes = 0;
        overflow = overflow || __builtin_mul_overflow(pw, bpp, &bits) ||
                   __builtin_mul_overflow(ph, 1 + (bits + 7) / 8, &bytes);
        return pw && ph ? bytes : 0;
    };
    size_t total = 0;
    if (!interlaced) {
        total = rows(w, h);
    } else {
        static const unsigned kX[7] = {0, 4, 0, 2, 0, 1, 0}, kY[7] = {0, 0, 4, 0, 2, 0, 1};
        static const unsigned kDx[7] = {8, 8, 4, 4, 2, 2, 1}, kDy[7] = {8, 8, 8, 4, 4, 2, 2};
        for (int pass = 0; pass < 7; ++pass)
            total += rows((size_t(w) + kDx[pass] - kX[pass] - 1) / kDx[pass],
                          (size_t(h) + kDy[pass] - kY[pass] - 1) / kDy[pass]);
    }
    return overflow ? 0 : total;
}

// Deflate gives at most 258 bytes for two bits of input.
constexpr size_t kMaxInflateRatio = 1032;

// Inflates a PNG's image data with zlib, several times faster than the
// decoder's own. The context holds the size the header gives; the one buffer
// is exactly that large, and data that would inflate to more is refused, not
// grown into (the decoder refuses any other size too). A header claiming more
// than the data could ever inflate to is refused before anything is
// allocated, so a few bytes cannot ask for gigabytes.
unsigned InflateScanlines(unsigned char** out, size_t* outSize, const unsigned char* in, size_t inSize,
                          const LodePNGDecompressSettings* settings)
{
    const size_t expected = *static_cast<const size_t*>(settings->custom_context);
    if (expected == 0 || inSize > UINT_MAX || expected / kMaxInflateRatio > inSize)
        return 1;
    auto* buffer = static_cast<unsigned char*>(std::malloc(expected));
    if (!buffer)
        return 1;
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inSize);
    if (inflateInit(&stream) != Z_OK) {
        std::free(buffer);
        return 1;
    }
    // zlib counts in uInt: a larger buffer is handed over in parts.
    int result = Z_OK;
    size_t done = 0;
    while (result == Z_OK && done < expected) {
        stream.next_out = buffer + done;
        stream.avail_out = static_cast<uInt>(std::min<size_t>(expected - done, UINT_MAX));
        result = inflate(&stream, Z_FINISH);
        done = static_cast<size_t>(stream.next_out - buffer);
        if (result == Z_BUF_ERROR && stream.avail_out == 0 && done < expected)
            result = Z_OK;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) {
        std::free(buffer);
        return 1;
    }
    *out = buffer;
    *outSize = done;
    return 0;
}

// Decodes PNG bytes into R, G, B, A rows in one allocation of the decoder's.
unsigned DecodePng(const uint8_t* bytes, size_t size, unsigned& w, unsigned& h, unsigned char** pixels)
{
    LodePNGState state;
    lodepng_state_init(&state);
    unsigned err = lodepng_inspect(&w, &h, &state, bytes, size);
    size_t expected = err ? 0 : ScanlineBytes(w, h, state.info_png.color, state.info_png.interlace_method != 0);
    state.decoder.zlibsettings.custom_zlib = InflateScanlines;
    state.decoder.zlibsettings.custom_context = &expected;
    state.info_raw.colortype = LCT_RGBA;
    state.info_raw.bitdepth = 8;
    // Text and unknown chunks are not wanted: a picture is only its pixels.
    state.decoder.read_text_chunks = 0;
    state.decoder.remember_unknown_chunks = 0;
    if (!err)
        err = lodepng_decode(pixels, &w, &h, &state, bytes, size);
    lodepng_state_cleanup(&state);
    return err;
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
    unsigned err = bytes ? DecodePng(bytes, size, w, h, &pixels) : 1;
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
