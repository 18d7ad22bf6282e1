#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

// The video files of tests/data/video (made by scripts/demo/video.sh):
//   steps.webm / steps.ivf  twelve 64 x 48 VP8 frames of flat grey, luma 40 + 15 i
//   steps_vp9.webm          the same picture in VP9
//   steps_small_header.webm steps.webm whose track header says 32 x 24
namespace video_fixtures {

constexpr int kStepsWidth = 64, kStepsHeight = 48, kStepsFrames = 12;
inline int StepLuma(int frame) { return 40 + 15 * frame; }

// Occurrences of a text in another (a message in captured standard error).
inline int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

inline std::filesystem::path Fixture(const std::string& name) { return SourceDir() / "tests/data/video" / name; }

// The compressed frames of an IVF file.
inline std::vector<std::string> ReadIvfFrames(const std::filesystem::path& path)
{
    std::string bytes = ReadFileBytes(path);
    std::vector<std::string> frames;
    size_t at = 32;
    while (at + 12 <= bytes.size()) {
        auto b = [&](size_t i) { return uint32_t(uint8_t(bytes[at + i])); };
        uint32_t size = b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
        frames.push_back(bytes.substr(at + 12, size));
        at += 12 + size;
    }
    return frames;
}

// The raw form: every frame preceded by its size as 4 little-endian bytes.
inline std::string RawVideo(const std::vector<std::string>& frames)
{
    std::string out;
    for (const std::string& frame : frames) {
        uint32_t n = static_cast<uint32_t>(frame.size());
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((n >> (8 * i)) & 0xFF);
        out += frame;
    }
    return out;
}

// The steps frames in the raw form, the first one padded with zeros to a size.
inline std::string RawSteps(size_t firstSize = 0)
{
    std::vector<std::string> frames = ReadIvfFrames(Fixture("steps.ivf"));
    if (firstSize > frames[0].size())
        frames[0].resize(firstSize, '\0');
    return RawVideo(frames);
}

// A render sandbox whose assets hold fixture videos under "video/".
struct TVideoSandbox : TRenderSandbox {
    // Copies a fixture to assets/video/<name>.webm.
    void AddVideo(const std::string& name, const std::string& fixture)
    {
        sandbox.Dir().Write("assets/video/" + name + ".webm", ReadFileBytes(Fixture(fixture)));
    }
    // A sound track for assets/video/<name>.ogg.
    void AddSound(const std::string& name)
    {
        sandbox.Dir().Write("assets/video/" + name + ".ogg",
                            ReadFileBytes(SourceDir() / "tests/data/audio/beep_half_44k.ogg"));
    }
    void WriteFrameRates(const std::string& xml)
    {
        sandbox.Dir().Write("assets/video/framerate.xml", "<?xml version=\"1.0\"?>\n" + xml);
    }
    // The B, G, R, A texel (x, y) of a device texture.
    uint32_t Texel(TTextureHandle handle, int x, int y)
    {
        const THeadlessDevice::STexture& t = device->textures.at(handle);
        if (t.blank)
            return 0;
        const uint8_t* p = t.texels.data() + (static_cast<size_t>(y) * t.width + x) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
};

// The texel of a flat grey of that luma (B = G = R, opaque).
inline uint32_t Grey(int luma) { return 0xFF000000u | uint32_t(luma) << 16 | uint32_t(luma) << 8 | uint32_t(luma); }

} // namespace video_fixtures
