// Mixing cost against decoding cost: 16 OGG streams (44100 Hz stereo, about
// 112 kb/s) mixed for 60 s of audio by our mixer, against the same 16 streams
// only decoded with libvorbisfile (ov_read_float, the cheapest way to get the
// samples). The mixer should cost at most 1.25 times the decoding.
//
// The sounds are made at start with oggenc (vorbis-tools) into a temporary folder.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "platform/audio/TMixer.h"

namespace {

constexpr int kRate = 44100;
constexpr int kStreams = 16;
constexpr int kFiles = 4;
constexpr int kSeconds = 60;
constexpr int kBlock = 1024;

// A chord with vibrato and some noise, so that the encoder spends real bits.
bool MakeSound(const std::string& path, int seed)
{
    std::string command = "oggenc -Q -r -B 16 -C 2 -R 44100 -q 3 - -o '" + path + "'";
    FILE* pipe = popen(command.c_str(), "w");
    if (!pipe)
        return false;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const float base = 110.0f * static_cast<float>(seed + 1);
    std::vector<int16_t> block(2 * kBlock);
    for (int64_t frame = 0; frame < int64_t(kSeconds + 1) * kRate;) {
        for (int i = 0; i < kBlock; ++i, ++frame) {
            float t = static_cast<float>(frame) / kRate;
            float v = 0.3f * std::sin(2 * 3.14159f * base * t + 2 * std::sin(5 * t)) +
                      0.2f * std::sin(2 * 3.14159f * base * 1.5f * t) + 0.1f * std::sin(2 * 3.14159f * base * 2.01f * t) +
                      0.05f * noise(random);
            block[2 * i] = static_cast<int16_t>(v * 20000);
            block[2 * i + 1] = static_cast<int16_t>(v * 18000 + 0.05f * noise(random) * 20000);
        }
        fwrite(block.data(), sizeof(int16_t), block.size(), pipe);
    }
    return pclose(pipe) == 0;
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Decodes 60 s of each stream, a block at a time across the streams as the mixer does.
double DecodeOnly(const std::vector<std::string>& paths)
{
    auto start = std::chrono::steady_clock::now();
    std::vector<OggVorbis_File> files(kStreams);
    for (int i = 0; i < kStreams; ++i)
        ov_fopen(paths[i % kFiles].c_str(), &files[i]);
    std::vector<int64_t> done(kStreams, 0);
    float sink = 0.0f;
    for (int64_t frame = 0; frame < int64_t(kSeconds) * kRate; frame += kBlock) {
        for (int i = 0; i < kStreams; ++i) {
            while (done[i] < frame + kBlock) {
                float** pcm;
                int section;
                long got = ov_read_float(&files[i], &pcm, kBlock, &section);
                if (got <= 0)
                    break;
                sink += pcm[0][0];
                done[i] += got;
            }
        }
    }
    for (auto& f : files)
        ov_clear(&f);
    double t = Seconds(start);
    if (sink == 12345.0f)
        std::puts("");
    return t;
}

double Mixed(const std::vector<std::string>& paths)
{
    auto start = std::chrono::steady_clock::now();
    TMixer mixer(kRate);
    for (int i = 0; i < kStreams; ++i) {
        TAudioStream s = mixer.CreateStream(paths[i % kFiles]);
        mixer.SlideVolume(s, 0.0f, 0);
        mixer.SlideVolume(s, 0.05f, 500);
        mixer.PlayStream(s, false);
    }
    std::vector<float> out(2 * kBlock);
    for (int64_t frame = 0; frame < int64_t(kSeconds) * kRate; frame += kBlock)
        mixer.Mix(out.data(), kBlock);
    return Seconds(start);
}

} // namespace

int main()
{
    auto folder = std::filesystem::temp_directory_path() / "qm_bench_mixer";
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i) {
        paths.push_back((folder / ("stream" + std::to_string(i) + ".ogg")).string());
        if (!std::filesystem::exists(paths.back()) && !MakeSound(paths.back(), i)) {
            std::fprintf(stderr, "bench: cannot make %s (is oggenc installed?)\n", paths.back().c_str());
            return 1;
        }
    }
    double bestDecode = 1e9, bestMix = 1e9;
    for (int run = 0; run < 3; ++run) {
        bestDecode = std::min(bestDecode, DecodeOnly(paths));
        bestMix = std::min(bestMix, Mixed(paths));
    }
    double ratio = bestMix / bestDecode;
    std::printf("streams %d, audio %d s each, best of 3\n", kStreams, kSeconds);
    std::printf("decode only (ov_read_float): %.3f s\n", bestDecode);
    std::printf("mixer (decode + mix):        %.3f s\n", bestMix);
    std::printf("ratio mixer / decode:        %.3f (limit 1.25) %s\n", ratio, ratio <= 1.25 ? "ok" : "OVER");
    return ratio <= 1.25 ? 0 : 2;
}
