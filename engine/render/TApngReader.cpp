#include "engine/render/TApngReader.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/util/Log.h"
#include "engine/util/TMath.h"

TApngReader::TApngReader(std::string path_, bool /*preload*/) : path(std::move(path_))
{
    // Every reader decodes its frames at once; there is no streaming mode.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LogError("apng: cannot open %s", path.c_str());
        return;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Decode(bytes);
}

TApngReader::TApngReader(std::string path_, const std::vector<uint8_t>& bytes) : path(std::move(path_))
{
    Decode(bytes);
}

void TApngReader::Decode(const std::vector<uint8_t>& bytes)
{
    SApngImage image;
    if (!ReadApng(bytes.data(), bytes.size(), image, path.c_str()))
        return;
    width = image.width;
    height = image.height;
    frames = std::move(image.frames);
    frameCount = int(frames.size());
    delay = frames[0].delay;
    Rewind();
}

void TApngReader::Rewind()
{
    next = 0;
}

const TApngFrame* TApngReader::NextFrame()
{
    if (frameCount == 0)
        return nullptr;
    // A single frame is shown again rather than read past the cache's end.
    if (next >= frameCount)
        next = frameCount > 1 ? 1 : 0;
    return &frames[next++];
}

bool TApngReader::ReadFrame(int index, TApngFrame& out) const
{
    if (index < 0 || index >= frameCount)
        return false;
    out = frames[index];
    out.owned = true;
    return true;
}

int TApngReader::TakeSteps(float dt)
{
    if (frameCount < 2)
        return 0;   // nothing ever changes on a still picture
    // Truncated per call toward zero; a negative or absurd dt cannot wind the
    // clock back or overflow it.
    float ms = std::clamp(dt * 1000.0f, 0.0f, 1.0e9f);
    elapsed += TruncToInt(ms);
    int period = delay > 0 ? delay : kApngDefaultPeriodMs;
    if (elapsed < period)
        return 0;
    int steps = elapsed / period;
    elapsed -= steps * period;
    // Once frame 0 is behind, delivery repeats every n − 1 steps.
    int cycle = frameCount - 1;
    if (next >= 1 && steps >= 2 * cycle)
        steps = cycle + steps % cycle;
    return steps;
}

void CopyFrameToTexels(const TApngFrame& frame, uint8_t* texels, int pitch, int texWidth, int texHeight)
{
    if (!texels || texWidth <= 0 || texHeight <= 0 || frame.x >= uint32_t(texWidth) || frame.y >= uint32_t(texHeight))
        return;
    uint32_t w = std::min(frame.width, uint32_t(texWidth) - frame.x);
    uint32_t h = std::min(frame.height, uint32_t(texHeight) - frame.y);
    for (uint32_t row = 0; row < h; ++row) {
        const uint8_t* src = &frame.pixels[size_t(row) * frame.width * 4];
        uint8_t* dst = texels + size_t(frame.y + row) * pitch + size_t(frame.x) * 4;
        for (uint32_t col = 0; col < w; ++col, src += 4, dst += 4) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = src[3];
        }
    }
}
