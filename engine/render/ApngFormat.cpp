/*
 * Reads and writes animated PNGs by treating each frame as a small still PNG that lodepng can
 * handle. Reading walks the chunks once: a frame control opens a pending frame, image data fills
 * it, and the next control or the end of the walk closes it, which decodes it, clips it and adds
 * it to the picture. Writing goes the other way: each frame is encoded alone, then its compressed
 * data is lifted out and wrapped in the chunks of one file. The parser carries state from chunk to
 * chunk and does not reset it, so one parser serves one file.
 */
#include "engine/render/ApngFormat.h"

#include <lodepng.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/util/Log.h"

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// PNG numbers are big-endian: bytes 00 00 01 00 give 256. The casts come before the shifts because
// a byte is otherwise promoted to int, where a shift by 24 can reach the sign bit.
uint32_t ReadU32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

uint16_t ReadU16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// Length, type, data and the checksum over type and data.
void AppendChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t length)
{
    PutU32(out, uint32_t(length));
    // Marks the first byte of the type, after the length, so that the checksum leaves the length
    // out.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (length)
        out.insert(out.end(), data, data + length);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, uInt(out.size() - start));
    PutU32(out, uint32_t(crc));
}

// A view of one chunk: data points into the file buffer and is valid only as long as that is. The
// fifth byte of type stays zero, so strcmp works on it.
struct SChunk {
    char type[5] = {0, 0, 0, 0, 0};
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    bool crcOk = false;
};

// The chunk at pos; false when its header or body runs past the end.
bool ReadChunk(const uint8_t* data, size_t size, size_t& pos, SChunk& c)
{
    // Length, type and checksum take 12 bytes even when the body is empty. Callers keep pos at or
    // below size, so the subtraction cannot wrap.
    if (size - pos < 12)
        return false;
    c.length = ReadU32(data + pos);
    // PNG caps chunk lengths at 2^31 - 1; the body and checksum must be present.
    if (c.length > 0x7FFFFFFFu || size - pos - 12 < c.length)
        return false;
    std::memcpy(c.type, data + pos + 4, 4);
    c.data = data + pos + 8;
    uLong crc = crc32(0L, Z_NULL, 0);
    // The 4 extra bytes are the type; with the length capped above, the sum fits 32 bits. A
    // mismatch is only recorded, and the caller decides whether it matters for this chunk.
    crc = crc32(crc, data + pos + 4, uInt(c.length + 4));
    c.crcOk = uint32_t(crc) == ReadU32(c.data + c.length);
    pos += 12 + size_t(c.length);
    return true;
}

// A frame control record as stored in "fcTL".
struct SFrameControl {
    uint32_t width = 0, height = 0, x = 0, y = 0;
    uint16_t delayNum = 0, delayDen = 0;
    uint8_t dispose = 0, blend = 0;
};

int16_t DelayMs(uint16_t num, uint16_t den)
{
    if (den == 0)
        return 0;
    // 1/30 gives 33 and 40/1 gives 40000, which is held at 32767. The largest quotient, 65535/1,
    // is 65,535,000 ms and still fits an int before the clamp.
    double ms = double(num) / double(den) * 1000.0;
    return int16_t(std::clamp(int(ms), 0, 32767));
}

// The frame being gathered: its control record and its compressed data.
struct SPendingFrame {
    SFrameControl control;
    std::vector<uint8_t> data;
    // Tells whether IDAT or fdAT chunks may add to this frame.
    bool fromIdat = false;
};

class TApngParser {
public:
    TApngParser(SApngImage& out_, const char* what_) : out(out_), what(what_) {}
    bool Parse(const uint8_t* data, size_t size);

private:
    bool Fail(const char* why)
    {
        LogError("apng: %s: %s", what, why);
        return false;
    }
    bool ReadHeader(const SChunk& c);
    bool ReadChunkBody(const SChunk& c);
    bool ReadFrameControl(const SChunk& c);
    bool FinishFrame();
    bool DecodeFrame(const SFrameControl& fc, const std::vector<uint8_t>& zdata, TApngFrame& frame);
    void ClipToCanvas(TApngFrame& frame) const;

    SApngImage& out;
    const char* what;
    std::vector<uint8_t> header;      // IHDR body
    std::vector<uint8_t> shared;      // PLTE and tRNS chunks, copied into every frame
    std::vector<uint8_t> defaultData; // IDAT data not claimed by a frame
    SPendingFrame pending;
    // Set from a frame control until FinishFrame. The still-picture path in Parse fills pending
    // without setting it.
    bool hasPending = false;
    bool animated = false;
    bool seenImageData = false;
    // Counts frames at their size before clipping; never exceeds kApngMaxDecodedBytes.
    size_t decodedBytes = 0;
};

bool TApngParser::Parse(const uint8_t* data, size_t size)
{
    out = SApngImage();
    if (!data || size < 8 || std::memcmp(data, kSignature, 8) != 0)
        return Fail("not a PNG signature");
    size_t pos = 8;
    SChunk c;
    if (!ReadChunk(data, size, pos, c) || std::strcmp(c.type, "IHDR") != 0)
        return Fail("missing image header");
    if (!ReadHeader(c))
        return false;
    bool ended = false;
    while (!ended && pos < size) {
        if (!ReadChunk(data, size, pos, c))
            return Fail("chunk runs past the end of the file");
        // Whatever follows IEND is not read. A file without IEND is accepted as long as its last
        // chunk is complete, since the loop also stops at the end of the data.
        ended = std::strcmp(c.type, "IEND") == 0;
        if (!ended && !ReadChunkBody(c))
            return false;
    }
    // A frame is otherwise closed by the next frame control, and the last frame has none after it.
    if (hasPending && !FinishFrame())
        return false;
    // A still picture becomes one frame covering the canvas, with delay 0 because its denominator
    // stays 0. In an animation, defaultData is left unused: an image without a frame control is
    // not a frame.
    if (!animated) {
        SFrameControl whole;
        whole.width = out.width;
        whole.height = out.height;
        pending.control = whole;
        pending.data = std::move(defaultData);
        if (!FinishFrame())
            return false;
    }
    if (out.frames.empty())
        return Fail("no frames");
    return true;
}

bool TApngParser::ReadHeader(const SChunk& c)
{
    if (c.length != 13 || !c.crcOk)
        return Fail("bad image header");
    out.width = ReadU32(c.data);
    out.height = ReadU32(c.data + 4);
    if (out.width == 0 || out.height == 0 || out.width > kApngMaxSide || out.height > kApngMaxSide)
        return Fail("unsupported picture size");
    // All 13 bytes are kept because bit depth, colour type and interlacing hold for every frame;
    // DecodeFrame replaces only the first 8, the size.
    header.assign(c.data, c.data + 13);
    return true;
}

bool TApngParser::ReadChunkBody(const SChunk& c)
{
    std::string type = c.type;
    bool needed = type == "acTL" || type == "fcTL" || type == "IDAT" || type == "fdAT" ||
                  type == "PLTE" || type == "tRNS";
    if (!needed)
        return true;   // other ancillary chunks do not change the pixels we decode
    // Tested after the filter above, so damage in a skipped chunk does not reject the file.
    if (!c.crcOk)
        return Fail(("bad checksum in " + type).c_str());
    if (type == "acTL") {
        if (c.length != 8 || ReadU32(c.data) == 0)
            return Fail("bad animation control");
        animated = !seenImageData;   // an acTL after the image data is ignored
        out.plays = ReadU32(c.data + 4);
    } else if (type == "PLTE" || type == "tRNS") {
        if (!seenImageData)
            AppendChunk(shared, c.type, c.data, c.length);
    } else if (type == "fcTL") {
        return ReadFrameControl(c);
    } else if (type == "IDAT") {
        seenImageData = true;
        // Image data belongs to the pending frame only if that frame's control came before the
        // first IDAT. Bodies are appended because one compressed stream may be split over several
        // chunks.
        std::vector<uint8_t>& target = (hasPending && pending.fromIdat) ? pending.data : defaultData;
        target.insert(target.end(), c.data, c.data + c.length);
    } else {   // fdAT: a sequence number, then image data of the current frame
        if (!hasPending || pending.fromIdat || c.length < 4)
            return Fail("frame data without its frame control");
        // The sequence number is skipped without being checked: frames are taken in file order.
        pending.data.insert(pending.data.end(), c.data + 4, c.data + c.length);
    }
    return true;
}

bool TApngParser::ReadFrameControl(const SChunk& c)
{
    // 26 bytes: the sequence number, four 32-bit fields, two 16-bit delay fields and two single
    // bytes (4 + 16 + 4 + 2).
    if (c.length != 26)
        return Fail("bad frame control");
    // Must come before the fields below are overwritten, since it decodes the previous frame from
    // pending.
    if (hasPending && !FinishFrame())
        return false;
    if (!animated)
        return true;   // without acTL the file is a still picture
    SFrameControl& fc = pending.control;
    fc.width = ReadU32(c.data + 4);
    fc.height = ReadU32(c.data + 8);
    fc.x = ReadU32(c.data + 12);
    fc.y = ReadU32(c.data + 16);
    fc.delayNum = ReadU16(c.data + 20);
    fc.delayDen = ReadU16(c.data + 22);
    fc.dispose = c.data[24];
    fc.blend = c.data[25];
    // The side limit bounds the byte count in DecodeFrame. The position needs no check here,
    // because ClipToCanvas copes with any x and y.
    if (fc.width == 0 || fc.height == 0 || fc.width > kApngMaxSide || fc.height > kApngMaxSide)
        return Fail("bad frame size");
    pending.data.clear();
    // A frame control before the first image data makes that data the first frame.
    pending.fromIdat = !seenImageData;
    hasPending = true;
    return true;
}

bool TApngParser::FinishFrame()
{
    hasPending = false;
    TApngFrame frame;
    if (!DecodeFrame(pending.control, pending.data, frame))
        return false;
    // Clipping has to follow decoding, as the compressed rows have the frame's full width.
    ClipToCanvas(frame);
    out.frames.push_back(std::move(frame));
    pending.data.clear();
    return true;
}

bool TApngParser::DecodeFrame(const SFrameControl& fc, const std::vector<uint8_t>& zdata, TApngFrame& frame)
{
    if (zdata.empty())
        return Fail("frame without image data");
    // At most 4096 × 4096 × 4 bytes, or 64 MiB, so four frames of that size use up the whole
    // allowance.
    size_t bytes = size_t(fc.width) * fc.height * 4;
    // Checked before anything is decoded. Subtracting from the limit cannot wrap, because
    // decodedBytes never passes it.
    if (bytes > kApngMaxDecodedBytes - decodedBytes)
        return Fail("animation too large");
    std::vector<uint8_t> png(kSignature, kSignature + 8);
    std::vector<uint8_t> ihdr = header;
    // Writes the frame's own size, big-endian, over the canvas size in the copied header.
    ihdr[0] = uint8_t(fc.width >> 24); ihdr[1] = uint8_t(fc.width >> 16);
    ihdr[2] = uint8_t(fc.width >> 8);  ihdr[3] = uint8_t(fc.width);
    ihdr[4] = uint8_t(fc.height >> 24); ihdr[5] = uint8_t(fc.height >> 16);
    ihdr[6] = uint8_t(fc.height >> 8);  ihdr[7] = uint8_t(fc.height);
    AppendChunk(png, "IHDR", ihdr.data(), ihdr.size());
    // The palette and transparency chunks must stand between the header and the image data for the
    // decoder to apply them.
    png.insert(png.end(), shared.begin(), shared.end());
    AppendChunk(png, "IDAT", zdata.data(), zdata.size());
    AppendChunk(png, "IEND", nullptr, 0);

    lodepng::State state;
    // Asks for 8-bit RGBA whatever colour type the file uses, so four bytes per pixel holds for
    // every frame.
    state.info_raw.colortype = LCT_RGBA;
    state.info_raw.bitdepth = 8;
    unsigned w = 0, h = 0;
    unsigned error = lodepng::decode(frame.pixels, w, h, state, png.data(), png.size());
    // ClipToCanvas copies rows by the frame's stated size, so the pixel buffer must match it
    // exactly.
    if (error || w != fc.width || h != fc.height || frame.pixels.size() != bytes) {
        frame.pixels.clear();
        return Fail(error ? lodepng_error_text(error) : "frame size mismatch");
    }
    decodedBytes += bytes;
    frame.width = fc.width;
    frame.height = fc.height;
    frame.x = fc.x;
    frame.y = fc.y;
    frame.delay = DelayMs(fc.delayNum, fc.delayDen);
    frame.dispose = fc.dispose;
    frame.blend = fc.blend;
    return true;
}

// Keeps only the part of the frame that lies on the canvas, so that whoever
// copies it may trust x + width and y + height.
void TApngParser::ClipToCanvas(TApngFrame& frame) const
{
    // Returning here also ensures that the subtractions below cannot wrap.
    if (frame.x >= out.width || frame.y >= out.height) {
        frame.pixels.clear();
        frame.width = frame.height = 0;
        frame.x = std::min(frame.x, out.width);
        frame.y = std::min(frame.y, out.height);
        return;
    }
    // On a canvas 100 wide, a frame at x = 90 with width 20 keeps min(20, 100 − 90) = 10 columns.
    // Adding x and width instead could overflow for a large x.
    uint32_t w = std::min(frame.width, out.width - frame.x);
    uint32_t h = std::min(frame.height, out.height - frame.y);
    if (w == frame.width && h == frame.height)
        return;
    std::vector<uint8_t> clipped(size_t(w) * h * 4);
    // Rows are w pixels apart in the target but still frame.width apart in the source, so
    // frame.width may change only after the copy.
    for (uint32_t row = 0; row < h; ++row)
        std::memcpy(&clipped[size_t(row) * w * 4], &frame.pixels[size_t(row) * frame.width * 4], size_t(w) * 4);
    frame.pixels = std::move(clipped);
    frame.width = w;
    frame.height = h;
}

// The compressed image data of an encoded PNG (its IDAT bodies joined).
std::vector<uint8_t> ImageDataOf(const std::vector<uint8_t>& png)
{
    std::vector<uint8_t> data;
    // Starts past the 8-byte signature, at the first chunk.
    size_t pos = 8;
    SChunk c;
    while (pos < png.size() && ReadChunk(png.data(), png.size(), pos, c)) {
        if (std::strcmp(c.type, "IDAT") == 0)
            data.insert(data.end(), c.data, c.data + c.length);
    }
    return data;
}

bool EncodeFrame(const SApngWriteFrame& f, std::vector<uint8_t>& zdata)
{
    if (!f.rgba || f.width == 0 || f.height == 0)
        return false;
    // Every frame must share the file's header, so the colour type is fixed.
    lodepng::State state;
    state.info_raw.colortype = LCT_RGBA;
    state.info_raw.bitdepth = 8;
    state.info_png.color.colortype = LCT_RGBA;
    state.info_png.color.bitdepth = 8;
    // Left on, this lets lodepng choose a smaller format, such as a palette for a frame of few
    // colours, which would contradict the RGBA header WriteApng puts in the file.
    state.encoder.auto_convert = 0;
    std::vector<uint8_t> png;
    if (lodepng::encode(png, f.rgba, f.width, f.height, state) != 0)
        return false;
    zdata = ImageDataOf(png);
    return !zdata.empty();
}

// The fields go out in the order and widths that ReadFrameControl expects.
void AppendFrameControl(std::vector<uint8_t>& out, uint32_t sequence, const SApngWriteFrame& f)
{
    std::vector<uint8_t> body;
    PutU32(body, sequence);
    PutU32(body, f.width);
    PutU32(body, f.height);
    PutU32(body, f.x);
    PutU32(body, f.y);
    PutU16(body, f.delayNum);
    PutU16(body, f.delayDen);
    body.push_back(f.dispose);
    body.push_back(f.blend);
    AppendChunk(out, "fcTL", body.data(), body.size());
}

}   // namespace

bool ReadApng(const uint8_t* data, size_t size, SApngImage& out, const char* what)
{
    TApngParser parser(out, what ? what : "(memory)");
    if (parser.Parse(data, size))
        return true;
    // Parse fills out as it goes, so a failure at a later frame would otherwise leave the earlier
    // ones behind.
    out = SApngImage();
    return false;
}

bool WriteApng(std::vector<uint8_t>& out, uint32_t width, uint32_t height,
               const std::vector<SApngWriteFrame>& frames, uint32_t plays)
{
    out.clear();
    if (frames.empty() || frames[0].width != width || frames[0].height != height ||
        frames[0].x != 0 || frames[0].y != 0)
        return false;
    out.assign(kSignature, kSignature + 8);
    std::vector<uint8_t> body;
    PutU32(body, width);
    PutU32(body, height);
    body.insert(body.end(), {8, 6, 0, 0, 0});   // 8-bit RGBA, deflate, no interlace
    AppendChunk(out, "IHDR", body.data(), body.size());
    body.clear();
    PutU32(body, uint32_t(frames.size()));
    PutU32(body, plays);
    AppendChunk(out, "acTL", body.data(), body.size());
    // Frame controls and fdAT chunks share this counter, while IDAT takes no number: three frames
    // use 0, then 1 and 2, then 3 and 4.
    uint32_t sequence = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        std::vector<uint8_t> zdata;
        if (!EncodeFrame(frames[i], zdata)) {
            // Drops the chunks written so far, so a failed call leaves no partial file.
            out.clear();
            return false;
        }
        AppendFrameControl(out, sequence++, frames[i]);
        if (i == 0) {
            AppendChunk(out, "IDAT", zdata.data(), zdata.size());
        } else {
            std::vector<uint8_t> fd;
            PutU32(fd, sequence++);
            fd.insert(fd.end(), zdata.begin(), zdata.end());
            AppendChunk(out, "fdAT", fd.data(), fd.size());
        }
    }
    AppendChunk(out, "IEND", nullptr, 0);
    return true;
}
