// Feeds a video file to the VP8 file player: the WebM probe and demuxer (or
// raw size-prefixed frames when the input is not WebM), then decodes and
// converts its frames into a destination of the size the file reports. A
// second pass opens it as a command-line decoder does, with the IVF and raw
// probes, which take the frame size from the file.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "tests/fuzz/FuzzReach.h"
#include "ui/video/TVideoPlayer.h"

namespace {
// Frames decoded per input, so that a long valid file cannot stall the fuzzer.
constexpr int kMaxFrames = 40;
// Larger destinations are skipped (decoding still runs) to keep inputs fast.
constexpr int64_t kMaxPixels = 1 << 20;
// The size a raw file is shown at: it reports none of its own.
constexpr int kRawWidth = 64, kRawHeight = 48;

void Play(const uint8_t* data, size_t size, unsigned options)
{
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file)
        return;
    TVideoPlayer player;
    InitVideoPlayer(player);
    player.options = options;
    int width = 0, height = 0;
    if (OpenVideoStream(player, file, width, height) != kVideoOpenOk)
        return;
    if (width <= 0 || height <= 0) {
        player.width = width = kRawWidth;
        player.height = height = kRawHeight;
    }
    std::vector<uint8_t> pixels;
    if (int64_t(width) * height <= kMaxPixels)
        pixels.resize(static_cast<size_t>(width) * height * 4);
    uint8_t* destination = pixels.empty() ? nullptr : pixels.data();
    for (int i = 0; i < kMaxFrames && DecodeVideoFrame(player, destination, width * 4); ++i)
        FuzzReached();
    CloseVideoFile(player);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Play(data, size, 0);
    Play(data, size, kPlayerProbeAll);
    return 0;
}
