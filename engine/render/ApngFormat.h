#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Animated PNG: a PNG whose "acTL" chunk announces an animation, each frame
// described by an "fcTL" chunk and carried by "IDAT" (the first frame, when its
// fcTL comes before the image data) or "fdAT" chunks. Every frame is decoded as
// a PNG of its own: the header with the frame's size, the shared palette and
// transparency chunks, and the frame's image data.

// One decoded frame: RGBA rows of width × 4 bytes, placed at (x, y) on the canvas.
struct TApngFrame {
    std::vector<uint8_t> pixels;
    uint32_t width = 0, height = 0;
    uint32_t x = 0, y = 0;
    // Display time in milliseconds: numerator / denominator × 1000, 0 when the
    // denominator is 0, clamped to 0..32767.
    int16_t delay = 0;
    // Stored as read; frames are composed by plain replacement of their rectangle.
    uint8_t dispose = 0, blend = 0;
    // Whoever receives a record flagged owned frees it; cached records are not.
    bool owned = false;
};

// A whole animation: the canvas size and its frames in file order.
struct SApngImage {
    uint32_t width = 0, height = 0;
    uint32_t plays = 0;   // 0: loop forever
    std::vector<TApngFrame> frames;
};

// Largest canvas side accepted, and the most decoded bytes one file may yield,
// so that a small hostile file cannot ask for gigabytes.
constexpr uint32_t kApngMaxSide = 4096;
constexpr size_t kApngMaxDecodedBytes = size_t(256) << 20;

// Reads and decodes every frame. A plain PNG (no "acTL") yields one frame.
// Frame rectangles are clipped to the canvas (a frame wholly outside it keeps
// its place in the order with no pixels). False, with one line on standard
// error naming `what`, for a bad signature, a chunk running past the end, a
// bad checksum of a chunk the animation needs, broken frame control or image
// data the decoder rejects.
bool ReadApng(const uint8_t* data, size_t size, SApngImage& out, const char* what = "(memory)");

// One frame to write: RGBA rows, its rectangle and its delay as a fraction of
// a second (numerator / denominator).
struct SApngWriteFrame {
    const uint8_t* rgba = nullptr;
    uint32_t width = 0, height = 0;
    uint32_t x = 0, y = 0;
    uint16_t delayNum = 100, delayDen = 1000;
    uint8_t dispose = 0, blend = 0;
};

// Writes an 8-bit RGBA APNG of the given canvas. The first frame is the
// file's default image and must cover the canvas; later frames are written
// as given (the writer does not clip them, so tests can make odd files).
// False when there is no frame, the first frame does not cover the canvas or
// the encoder fails.
bool WriteApng(std::vector<uint8_t>& out, uint32_t width, uint32_t height,
               const std::vector<SApngWriteFrame>& frames, uint32_t plays = 0);
