// Decodes a VP8 video (WebM, IVF or raw size-prefixed frames) with the game's
// video player and writes its frames as B, G, R, A rows, prints their MD5,
// or dumps the first 50 frames into one raw file.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/video/TVideoPlayer.h"

namespace {
const char* const kUsage =
    "usage: vp8dump [options] VIDEO\n"
    "  --probe             print the container, codec and frame size\n"
    "  --md5               print the MD5 of the decoded frames instead of writing them\n"
    "  -o PATTERN          write the frames (4 bytes a pixel, B G R A); %w is the width,\n"
    "                      %h the height, %1..%9 the frame number in that many digits;\n"
    "                      a pattern without a frame number gets every frame in one file\n"
    "  --limit N           stop after N frames\n"
    "  --dump FILE         the frame dump: the first 50 frames into one file\n"
    "  --summary           print the decoding summary at the end\n"
    "  --progress          print the summary after every frame\n"
    "  --no-convert        decode without converting the pictures (nothing is written)\n"
    "  --postproc FLAGS    post-processing: 1 deblock, 2 demacroblock, 4 noise, 8 MFQE\n"
    "  --debug-view N      ask the decoder for debug view N (4..7)\n";

// Decode indexes this table with player->kind, so the order must follow the values of that field:
// 0 prints "raw", 2 prints "webm".
const char* const kKinds[] = {"raw", "ivf", "webm"};

// Filled by Parse, then only read. For limit and postFlags -1 means "not given", because 0 is a
// real value for both: --limit 0 decodes no frame, and --postproc 0 still sets the
// post-processing, with no flag on.
struct SArgs {
    std::string video, pattern, dump;
    bool probe = false, md5 = false;
    long limit = -1;
    unsigned options = kPlayerProbeAll;
    int postFlags = -1;
    std::vector<int> debugViews;
};

// A whole decimal number in [low, high], or false.
bool ParseNumber(const char* text, long low, long high, long& out)
{
    // end shows where strtol stopped: at text when there was no digit, before the terminator when
    // something follows the number, so "" and "12x" both fail. out is written even then, so a
    // caller may use it only after true.
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && out >= low && out <= high;
}

bool Parse(int argc, char** argv, SArgs& a)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        long n = 0;
        if (arg == "--probe") {
            a.probe = true;
        } else if (arg == "--md5") {
            a.md5 = true;
        } else if (arg == "--summary") {
            a.options |= kPlayerSummary;
        } else if (arg == "--progress") {
            a.options |= kPlayerProgress;
        } else if (arg == "--no-convert") {
            a.options |= kPlayerNoConvert;
        } else if (arg == "-o" && hasValue) {
            a.pattern = argv[++i];
        } else if (arg == "--dump" && hasValue) {
            // A number is checked inside the condition and i moves on only in the branch. A bad
            // value such as "--postproc 16" therefore matches no branch, ends in the last else and
            // brings up the usage text.
            a.dump = argv[++i];
        } else if (arg == "--limit" && hasValue && ParseNumber(argv[i + 1], 0, 1L << 30, n)) {
            a.limit = n;
            ++i;
        } else if (arg == "--postproc" && hasValue && ParseNumber(argv[i + 1], 0, 15, n)) {
            a.postFlags = static_cast<int>(n);
            a.options |= kPlayerPostProc;
            ++i;
        } else if (arg == "--debug-view" && hasValue && ParseNumber(argv[i + 1], 4, 7, n)) {
            a.debugViews.push_back(static_cast<int>(n));
            // Only the first plain name is taken as the video; a second one, or a lone "-", is
            // refused.
            ++i;
        } else if (!arg.empty() && arg[0] != '-' && a.video.empty()) {
            a.video = arg;
        } else {
            return false;
        }
    }
    return !a.video.empty();
}

int Decode(const SArgs& a)
{
    int opened = 0;
    std::unique_ptr<TVideoPlayer> player = CreateVideoPlayer(a.video, a.options, &opened);
    if (!player) {
        std::fprintf(stderr, "vp8dump: %s does not open as a VP8 video (%d)\n", a.video.c_str(), opened);
        return 1;
    }
    // The size is read once here, and both the row length and the buffer below rest on it.
    const int width = player->width, height = player->height;
    if (a.probe) {
        std::printf("%s %s %d x %d\n", kKinds[player->kind], player->fourcc[0] ? player->fourcc : "VP8", width, height);
        return 0;
    }
    // Both settings act on an open player, so they come after CreateVideoPlayer and before the
    // first frame is decoded.
    if (a.postFlags >= 0)
        SetVideoPostProcessing(*player, a.postFlags, 1, 0);
    for (int view : a.debugViews)
        SetVideoDebugView(*player, static_cast<EVideoDebugView>(view), 1);
    // With neither --md5 nor -o the frames are still decoded, but into no buffer: pixels stays
    // empty and the loop passes null. A missing frame size matters only when there is something to
    // write.
    const bool writing = a.md5 || !a.pattern.empty();
    if (writing && (width <= 0 || height <= 0)) {
        std::fprintf(stderr, "vp8dump: %s tells no frame size\n", a.video.c_str());
        return 1;
    }
    // Four bytes a pixel, so 176 x 144 takes 101376 bytes. The cast comes first so that the whole
    // product is computed in size_t and not in int.
    std::vector<uint8_t> pixels(writing ? static_cast<size_t>(width) * height * 4 : 0);
    TFrameWriter writer(a.pattern, a.md5);
    bool ok = true;
    // Frames count from 1, the number the writer receives, so --limit 3 decodes frames 1, 2 and 3.
    // An answer other than 1 ends the loop but leaves ok alone; from here on only a failed write
    // makes the exit code 1.
    for (long frame = 1; ok && (a.limit < 0 || frame <= a.limit); ++frame) {
        if (DecodeWithPlayer(player.get(), pixels.empty() ? nullptr : pixels.data(), width * 4) != 1)
            break;
        if (writing && !(a.options & kPlayerNoConvert))
            ok = writer.Write(pixels.data(), width, height, static_cast<int>(frame));
    }
    const std::string digest = writer.Finish();
    if (a.md5)
        std::printf("%s  %s\n", digest.c_str(), a.video.c_str());
    CloseVideoPlayer(player);
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    SArgs args;
    if (!Parse(argc, argv, args)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // --dump takes precedence: Decode is not reached, so the other options have no effect beside
    // it. A negative count is a failure, while 0 frames still counts as done.
    if (!args.dump.empty()) {
        const int written = DumpVideoFrames(args.video, args.dump);
        if (written < 0)
            return 1;
        std::printf("%d frames of %s in %s\n", written, args.video.c_str(), args.dump.c_str());
        return 0;
    }
    return Decode(args);
}
