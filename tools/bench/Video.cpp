// Video playing cost against decoding cost: a 1280 x 720 VP8 clip played
// through the player into B, G, R, A textures against libvpx decoding the
// same compressed frames from memory alone. Two ways to the texture: the
// player decoding and converting straight into it, and the path of a video
// stream without a thread (decoding into the frame ring, then copying the due
// frame into the locked texture). Goal: the stream's path at most 1.25 times
// the decoding per frame (medians of the rounds); the exit code is 2 when
// missed. All use the decoder's default configuration (one thread). Opening (up
// to three decoded frames) is shown apart: it is paid once per video and is
// dominated by first touches of fresh memory. Times are this program's
// processor time (all of it is spent on its one thread), so that other
// programs on the machine add little to them.
//
// The clip is made at start: frames drawn here are piped as Y4M into vpxenc
// (package vpx-tools), which writes a WebM file into a temporary folder.
// Usage: bench_Video [clip.webm]   (a given clip is played instead; it is
// kept when the program made it and names a file that does not exist yet)
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"
#include "engine/util/StartupTimes.h"
#include "platform/headless/THeadlessDevice.h"
#include "tools/bench/BenchRatio.h"
#include "ui/video/TVideoPlayer.h"
#include "ui/video/TVideoStream.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFrames = 240, kRounds = 15;
constexpr double kGoal = 1.25;
// Frames decoded before playing starts (the ring of a stream without a thread).
constexpr int kOpeningFrames = 3;

// Soft moving shapes over a textured ground, so that the encoder spends real
// bits on every frame, as in a painted cut-scene with camera drift.
void DrawFrame(int t, std::vector<uint8_t>& y, std::vector<uint8_t>& u, std::vector<uint8_t>& v)
{
    for (int r = 0; r < kHeight; ++r)
        for (int c = 0; c < kWidth; ++c) {
            float wave = 60.0f * std::sin((c + 3 * t) / 37.0f) * std::cos((r - 2 * t) / 23.0f);
            float dx = c - (200.0f + 9.0f * t), dy = r - 360.0f;
            float disc = dx * dx + dy * dy < 140.0f * 140.0f ? 50.0f : 0.0f;
            unsigned hash = (static_cast<unsigned>(c + 2 * t) * 73856093u) ^ (static_cast<unsigned>(r) * 19349663u);
            y[static_cast<size_t>(r) * kWidth + c] =
                static_cast<uint8_t>(std::clamp(110.0f + wave + disc + static_cast<float>(hash % 13), 0.0f, 255.0f));
        }
    for (int r = 0; r < kHeight / 2; ++r)
        for (int c = 0; c < kWidth / 2; ++c) {
            size_t i = static_cast<size_t>(r) * (kWidth / 2) + c;
            u[i] = static_cast<uint8_t>(128 + 40 * std::sin((c + t) / 50.0f));
            v[i] = static_cast<uint8_t>(128 + 40 * std::cos((r - t) / 40.0f));
        }
}

bool MakeClip(const std::string& path)
{
    std::string command = "vpxenc --quiet --codec=vp8 --good --cpu-used=8 --end-usage=vbr --target-bitrate=3000 "
                          "--threads=4 --kf-max-dist=60 --webm -o '" + path + "' - 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "w");
    if (!pipe)
        return false;
    std::fprintf(pipe, "YUV4MPEG2 W%d H%d F24:1 Ip A1:1 C420jpeg\n", kWidth, kHeight);
    std::vector<uint8_t> y(size_t(kWidth) * kHeight), u(y.size() / 4), v(y.size() / 4);
    for (int t = 0; t < kFrames; ++t) {
        DrawFrame(t, y, u, v);
        std::fputs("FRAME\n", pipe);
        std::fwrite(y.data(), 1, y.size(), pipe);
        std::fwrite(u.data(), 1, u.size(), pipe);
        std::fwrite(v.data(), 1, v.size(), pipe);
    }
    return pclose(pipe) == 0;
}

// This thread's processor time in seconds: the decoder runs on this thread
// alone, and time the machine gives to other programs is not counted.
double Now() { return ThreadCpuMs() / 1e3; }

double Seconds(double from) { return Now() - from; }

// The compressed frames of the clip, read through the player's demuxer.
std::vector<std::vector<uint8_t>> ReadFrames(const std::string& path)
{
    TVideoPlayer player;
    InitVideoPlayer(player);
    int w = 0, h = 0;
    std::vector<std::vector<uint8_t>> frames;
    if (OpenVideoFile(player, path, w, h) != kVideoOpenOk)
        return frames;
    while (ReadVideoFrame(player) == 0)
        frames.emplace_back(player.frameData, player.frameData + player.frameSize);
    return frames;
}

// Times of one play: opening (everything up to the first three decoded
// frames, the unthreaded ring's size, in every variant alike) and the rest.
struct STimes {
    double opening = 0, rest = 0;
};

// libvpx alone: every frame decoded from memory and its picture fetched.
STimes DecodeOnly(const std::vector<std::vector<uint8_t>>& frames)
{
    STimes times;
    double start = Now();
    vpx_codec_ctx_t decoder;
    vpx_codec_dec_cfg_t config{};
    if (vpx_codec_dec_init(&decoder, vpx_codec_vp8_dx(), &config, 0) != VPX_CODEC_OK)
        return times;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i == kOpeningFrames) {
            times.opening = Seconds(start);
            start = Now();
        }
        vpx_codec_decode(&decoder, frames[i].data(), static_cast<unsigned>(frames[i].size()), nullptr, 0);
        vpx_codec_iter_t iter = nullptr;
        while (vpx_codec_get_frame(&decoder, &iter) != nullptr) {
        }
    }
    vpx_codec_destroy(&decoder);
    times.rest = Seconds(start);
    return times;
}

// The player decoding straight into the locked texture "video" (no ring).
STimes PlayerToTexture(const std::string& path)
{
    STimes times;
    double start = Now();
    TVideoPlayer player;
    InitVideoPlayer(player);
    int w = 0, h = 0;
    if (OpenVideoFile(player, path, w, h) != kVideoOpenOk)
        return times;
    TTexture* t = AssetManager()->CreateTexture(w, h, kTextureDynamic, "video").Get();
    for (int decoded = 0;; ++decoded) {
        if (decoded == kOpeningFrames) {
            times.opening = Seconds(start);
            start = Now();
        }
        int pitch = 0;
        uint8_t* bits = t->Lock(&pitch, true);
        bool more = DecodeVideoFrame(player, bits, pitch) != 0;
        t->Unlock();
        if (!more)
            break;
    }
    times.rest = Seconds(start);
    return times;
}

// A stream without a thread, as the video model drives it: frames decoded
// into its ring, then copied into the texture "video" one per frame.
STimes StreamToTexture(const std::string& path, int& shown)
{
    STimes times;
    double start = Now();
    TVideoStream stream(path);
    stream.Open();
    TSafePointer<TTexture*> texture = stream.GetTexture();
    if (!texture)
        return times;
    stream.StartInline();
    times.opening = Seconds(start);
    start = Now();
    shown = 0;
    while (!stream.IsClosed() || stream.HasWaitingFrame()) {
        stream.Pump();
        TTexture* t = texture.Get();
        int pitch = 0;
        uint8_t* bits = t->Lock(&pitch, true);
        shown += stream.TakeFrame(bits, pitch, t->height) ? 1 : 0;
        t->Unlock();
    }
    times.rest = Seconds(start);
    return times;
}

// The fastest round of each part: the machine's other work only ever adds time.
STimes Best(const std::vector<STimes>& rounds)
{
    STimes best = rounds.front();
    for (const STimes& t : rounds) {
        best.opening = std::min(best.opening, t.opening);
        best.rest = std::min(best.rest, t.rest);
    }
    return best;
}

// The later frames' time of every round.
std::vector<double> Rests(const std::vector<STimes>& rounds)
{
    std::vector<double> rests;
    for (const STimes& t : rounds)
        rests.push_back(t.rest);
    return rests;
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("qm-bench-video-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string clip = argc > 1 ? argv[1] : (dir / "clip.webm").string();
    if (!fs::exists(clip)) {
        std::printf("bench_Video: encoding a %d x %d VP8 clip of %d frames with vpxenc...\n", kWidth, kHeight, kFrames);
        if (!MakeClip(clip)) {
            std::fprintf(stderr, "bench_Video: vpxenc failed (package vpx-tools)\n");
            fs::remove_all(dir);
            return 1;
        }
    }
    std::vector<std::vector<uint8_t>> frames = ReadFrames(clip);
    size_t bytes = 0;
    for (const auto& f : frames)
        bytes += f.size();

    CreateAssetManager();
    TRender::Create();
    RenderContext->CreateDevice(std::make_unique<THeadlessDevice>());

    std::vector<STimes> decode, player, stream;
    int shown = 0;
    for (int round = 0; round < kRounds; ++round) {
        decode.push_back(DecodeOnly(frames));
        player.push_back(PlayerToTexture(clip));
        stream.push_back(StreamToTexture(clip, shown));
    }
    const STimes base = Best(decode);
    const double rest = static_cast<double>(frames.size() - kOpeningFrames);
    std::printf("clip: %zu frames, %.1f KiB; decoder threads: 1 (default configuration); best of %d rounds\n",
                frames.size(), static_cast<double>(bytes) / 1024.0, kRounds);
    std::printf("                                      opening   per later frame   ratio\n");
    auto line = [&](const char* what, const STimes& t) {
        std::printf("  %-34s %7.1f ms  %9.3f ms  %8.3fx\n", what, 1000.0 * t.opening, 1000.0 * t.rest / rest,
                    t.rest / base.rest);
    };
    line("libvpx decoding alone", base);
    line("player into the texture", Best(player));
    line("stream: ring, then the texture", Best(stream));
    std::printf("%d frames shown by the stream; ratios of the later frames' time, medians of the rounds:\n", shown);
    PrintRatioOf("player into the texture vs decoding", Rests(player), Rests(decode));
    const bool met =
        PrintVerdict(PrintRatioOf("stream into the texture vs decoding", Rests(stream), Rests(decode)), kGoal);

    DestroyAssetManager();
    TRender::Destroy();
    fs::remove_all(dir);
    return met ? 0 : 2;
}
