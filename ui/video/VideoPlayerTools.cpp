// The VP8 file player's helpers for a command-line decoder (tools/vp8dump):
// creating and closing players, the decoder controls, the decoding summary,
// output file names, frame writers with an MD5 mode and the frame dump.
// Nothing in the game calls them.
#include <md5.h>
#include <vpx/vp8.h>

#include <cstdio>
#include <vector>

#include "engine/util/Log.h"
#include "ui/video/TVideoPlayer.h"

// Returns null unless the open succeeds, and stores the open's code in result, when given, either
// way. Success does not promise a frame size, so callers still check width and height.
std::unique_ptr<TVideoPlayer> CreateVideoPlayer(const std::string& path, unsigned options, int* result)
{
    auto player = std::make_unique<TVideoPlayer>();
    InitVideoPlayer(*player);
    // Set before the open, so that the options are in place while the file and decoder are set up.
    player->options = options;
    int width = 0, height = 0;
    const int opened = OpenVideoFile(*player, path, width, height);
    if (result)
        *result = opened;
    if (opened != kVideoOpenOk)
        return nullptr;
    return player;
}

// A null player answers 0, the same as a frame that could not be decoded.
int DecodeWithPlayer(TVideoPlayer* player, uint8_t* destination, int pitch)
{
    return player ? DecodeVideoFrame(*player, destination, pitch) : 0;
}

// Accepts a null pointer and leaves the pointer null, so a second call does nothing.
void CloseVideoPlayer(std::unique_ptr<TVideoPlayer>& player)
{
    if (player)
        CloseVideoFile(*player);
    player.reset();
}

namespace {
bool Controlled(TVideoPlayer& player, const char* what, vpx_codec_err_t result)
{
    if (result == VPX_CODEC_OK)
        return true;
    LogError("Failed to set %s: %s", what, vpx_codec_error(&player.decoder));
    return false;
}
} // namespace

bool SetVideoPostProcessing(TVideoPlayer& player, int flags, int deblockingLevel, int noiseLevel)
{
    if (!player.decoderLive) {
        LogError("Failed to set post-processing: no decoder");
        return false;
    }
    // libvpx takes post-processing as a flag when a decoder is initialised; it cannot be added to
    // one that is already running.
    if (!(player.options & kPlayerPostProc)) {
        LogError("Failed to set post-processing: the player was not opened for it");
        return false;
    }
    vp8_postproc_cfg_t config{flags, deblockingLevel, noiseLevel};
    return Controlled(player, "post-processing", vpx_codec_control_(&player.decoder, VP8_SET_POSTPROC, &config));
}

bool SetVideoDebugView(TVideoPlayer& player, EVideoDebugView view, int value)
{
    if (!player.decoderLive) {
        LogError("Failed to set debug view %d: no decoder", static_cast<int>(view));
        // The control's id is known only at run time, so this calls the underlying function; the
        // type-checking macro vpx_codec_control needs the id written out.
        return false;
    }
    // Decoders built without the visualisers answer that they do not know the control.
    return Controlled(player, "the debug view", vpx_codec_control_(&player.decoder, view, value));
}

std::string VideoSummary(const TVideoPlayer& player)
{
    // The rate counts shown frames, not decoded ones: 300 shown in 2000000 us give 150.00 fps.
    // With no time measured it is 0 instead of a division by zero.
    const double fps =
        player.decodeMicros > 0 ? static_cast<double>(player.shownFrames) * 1e6 / player.decodeMicros : 0.0;
    char text[160];
    std::snprintf(text, sizeof text, "%d decoded frames/%d showed frames in %llu us (%.2f fps)", player.decodedFrames,
                  player.shownFrames, static_cast<unsigned long long>(player.decodeMicros), fps);
    return text;
}

// Replaces %w and %h by the size and %1 to %9 by the frame number, zero-padded to that many
// digits. With width 640 and frame 7, "f%w_%3.raw" becomes "f640_007.raw"; frame 1234 keeps all
// four digits. Any other code, "%%" included, fails and leaves out partly filled.
bool ExpandFramePattern(const std::string& pattern, int width, int height, int frame, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        // A '%' at the very end gets the code '\0', which falls through to the error.
        const char code = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        char number[32];
        if (code == 'w' || code == 'h') {
            std::snprintf(number, sizeof number, "%d", code == 'w' ? width : height);
        } else if (code >= '1' && code <= '9') {
            std::snprintf(number, sizeof number, "%0*d", code - '0', frame);
        } else {
            LogError("video: unknown pattern %%%c in the output name %s", code ? code : ' ', pattern.c_str());
            return false;
        }
        out += number;
        // Steps over the code character; the loop's own increment steps over the '%'.
        ++i;
    }
    return true;
}

bool PatternNumbersFrames(const std::string& pattern)
{
    // The search resumes after the code character: in "%w_%4.raw" it passes the 'w' and finds the
    // 4.
    for (size_t at = pattern.find('%'); at != std::string::npos && at + 1 < pattern.size();
         at = pattern.find('%', at + 2))
        if (pattern[at + 1] >= '1' && pattern[at + 1] <= '9')
            return true;
    return false;
}

struct TFrameWriter::TState {
    std::string pattern;
    bool md5 = false;
    MD5_CTX digest{};
    // The open output file and its name (one file for all frames, or the current frame's).
    std::FILE* file = nullptr;
    std::string name;

    void Close()
    {
        if (file && std::fclose(file) != 0)
            LogError("video: could not finish writing %s", name.c_str());
        // Cleared even when fclose fails, because the handle may not be used again after that.
        file = nullptr;
    }
};

TFrameWriter::TFrameWriter(std::string pattern, bool md5) : state(std::make_unique<TState>())
{
    state->pattern = std::move(pattern);
    state->md5 = md5;
    if (md5)
        MD5Init(&state->digest);
}

TFrameWriter::~TFrameWriter() { state->Close(); }

bool TFrameWriter::Write(const uint8_t* pixels, int width, int height, int frame)
{
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // One digest runs over the pixels of all frames, and no file is opened.
    if (state->md5) {
        MD5Update(&state->digest, pixels, bytes);
        return true;
    }
    std::string name;
    if (!ExpandFramePattern(state->pattern, width, height, frame, name))
        return false;
    // Frames whose names expand alike follow one another in the open file. A new name closes that
    // file and starts another, and "wb" empties whatever the new one held. After a failed open the
    // file is null, so the next frame tries again.
    if (!state->file || name != state->name) {
        state->Close();
        state->name = name;
        state->file = std::fopen(name.c_str(), "wb");
        if (!state->file) {
            LogError("video: cannot write %s", name.c_str());
            return false;
        }
    }
    if (std::fwrite(pixels, 1, bytes, state->file) != bytes) {
        LogError("video: could not write frame %d into %s", frame, name.c_str());
        return false;
    }
    return true;
}

// Belongs after the last Write: MD5Final ends the digest, and a later Write would open its file
// anew and empty it. Returns the digest as lowercase hex, or an empty string when writing files.
std::string TFrameWriter::Finish()
{
    state->Close();
    if (!state->md5)
        return "";
    uint8_t digest[MD5_DIGEST_LENGTH];
    MD5Final(digest, &state->digest);
    std::string hex;
    for (uint8_t b : digest) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    return hex;
}

// Writes up to the given number of frames back to back, rows packed at width * 4 bytes, and
// returns how many were written, or -1 on failure. A video that ends early is no failure.
int DumpVideoFrames(const std::string& video, const std::string& dump, int frames)
{
    std::unique_ptr<TVideoPlayer> player = CreateVideoPlayer(video, kPlayerProbeAll);
    if (!player)
        return -1;
    const int width = player->width, height = player->height;
    if (width <= 0 || height <= 0) {
        LogError("video: %s tells no frame size; nothing dumped", video.c_str());
        return -1;
    }
    // One file whatever its name holds: the dump's name is no pattern.
    std::FILE* out = std::fopen(dump.c_str(), "wb");
    if (!out) {
        LogError("video: cannot write %s", dump.c_str());
        return -1;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    int written = 0;
    bool ok = true;
    // The count is tested before decoding, so no frame is decoded beyond the limit.
    while (ok && written < frames && DecodeWithPlayer(player.get(), pixels.data(), width * 4) == 1) {
        ok = std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
        written += ok ? 1 : 0;
    }
    // fclose stands first so that it runs even after a failed write; it also flushes buffered
    // data, so its result decides whether the dump is complete.
    ok = std::fclose(out) == 0 && ok;
    CloseVideoPlayer(player);
    if (!ok) {
        LogError("video: could not write %s", dump.c_str());
        return -1;
    }
    return written;
}
