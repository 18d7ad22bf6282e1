#pragma once
#include <vpx/vpx_decoder.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class TWebMDemuxer;

// Where the compressed frames come from: a raw stream of frames each preceded
// by its 4-byte size, an IVF file (never chosen by opening) or a WebM file.
enum EVideoKind : int { kVideoRaw = 0, kVideoIvf = 1, kVideoWebM = 2 };

// Results of OpenVideoFile.
enum : int {
    kVideoOpenOk = 0,
    kVideoOpenNoFile = -1,      // the file does not open
    kVideoOpenNoDecoder = 1,    // the VP8 decoder cannot be set up
    kVideoOpenNotVp8 = 2,       // a WebM file whose first video track is not VP8 (or has none)
    kVideoOpenTooLarge = 3,     // the track's frame size is beyond what a texture holds
};

// What a container probe found: not a file of its kind, one with VP8 video,
// or one whose video is another codec.
enum class EVideoProbe { kNotThisKind, kVp8, kOtherCodec };

// Options of a player, all off in the game's streams; a command-line decoder
// (tools/vp8dump) sets them before opening.
enum : unsigned {
    kPlayerSummary = 1,    // CloseVideoFile prints the decoding summary
    kPlayerProgress = 2,   // every decoded frame prints the summary in place, and CloseVideoFile at the end
    kPlayerNoConvert = 4,  // decode only: destinations stay untouched
    kPlayerPostProc = 8,   // the decoder is set up for post-processing (SetVideoPostProcessing)
    kPlayerProbeAll = 16,  // opening also reads IVF files, and the frame size of raw streams from their first key frame
    kPlayerQuiet = 32,     // failures are not printed: a look at a film before it starts, whose stream reports them
};

// The debug visualisers of the VP8 decoder, by their control numbers (4 to 7;
// 3 is post-processing).
enum EVideoDebugView : int {
    kDebugReferenceFrames = 4,
    kDebugMacroblockModes = 5,
    kDebugBlockModes = 6,
    kDebugMotionVectors = 7,
};

// Frames of the frame dump.
constexpr int kDumpFrames = 50;

// The largest frame side the player accepts from a track header.
constexpr int kMaxVideoSide = 4096;

// One open video file: reads its compressed frames, decodes them with libvpx's
// VP8 decoder and converts each picture into B, G, R, A pixels for a texture.
// Used by one thread at a time (the stream's decoding thread, or the main
// thread when the stream has none); the decoder may run threads of its own.
struct TVideoPlayer {
    TVideoPlayer();
    ~TVideoPlayer();
    TVideoPlayer(const TVideoPlayer&) = delete;
    TVideoPlayer& operator=(const TVideoPlayer&) = delete;

    std::FILE* file = nullptr;
    // The stdio read buffer of the file; freed after the file is closed.
    std::unique_ptr<char[]> fileBuffer;
    // Bytes in the file, for reads that must not run past its end.
    int64_t fileSize = 0;
    int kind = kVideoRaw;
    std::unique_ptr<TWebMDemuxer> webm;

    // The current compressed frame: a raw file's frame lives in `compressed`,
    // a WebM frame in the demuxer.
    std::vector<uint8_t> compressed;
    const uint8_t* frameData = nullptr;
    size_t frameSize = 0;

    vpx_codec_ctx_t decoder{};
    bool decoderLive = false;
    // A decode failed: everything was released and every later call answers 0.
    bool failed = false;

    // Frame size reported by the WebM video track; 0 for raw files.
    int width = 0, height = 0;
    char fourcc[5] = "";
    // The destination of the current decode.
    uint8_t* output = nullptr;

    // Statistics: decoding time in microseconds, frames decoded and converted.
    uint64_t decodeMicros = 0;
    int decodedFrames = 0;
    int shownFrames = 0;
    // kPlayer options; the summary is owed from a successful open until it is printed.
    unsigned options = 0;
    bool summaryDue = false;
};

// Clears the record: no file, raw kind, no decoder, statistics 0.
void InitVideoPlayer(TVideoPlayer& player);
// Opens the file for reading; a WebM file is read through its video track,
// any other file as raw frames (with kPlayerProbeAll an IVF file as IVF). The
// track's frame size goes to width and height (left as they are for raw files,
// unless kPlayerProbeAll found it in their first key frame). One of the
// kVideoOpen results; on failure nothing stays open.
int OpenVideoFile(TVideoPlayer& player, const std::string& path, int& width, int& height);
// The same over an already open file, which the player now owns (closed on
// failure too).
int OpenVideoStream(TVideoPlayer& player, std::FILE* file, int& width, int& height);
// Reads and decodes the next frame: 1 when one was decoded (the destination,
// pitch bytes a row, then holds it when the decoder gave a picture; a null
// destination skips the conversion), 0 at the end of the file or after an
// error. After a decode error the player has released its decoder, demuxer
// and file, and answers 0 from then on.
int DecodeVideoFrame(TVideoPlayer& player, uint8_t* destination, int pitch);
// Releases the decoder, the demuxer and the file; safe to call twice.
void CloseVideoFile(TVideoPlayer& player);
// Reads the next compressed frame into frameData / frameSize: 0 when one is
// there, 1 at the end.
int ReadVideoFrame(TVideoPlayer& player);
// Reads the file as WebM up to its first frame; on kVp8 the player reads that
// file's video track from now on (kind WebM, width and height set). On
// kNotThisKind the file is rewound for reading as raw frames.
EVideoProbe ProbeWebM(TVideoPlayer& player);

// A file that starts with the IVF signature "DKIF": with the codec tag
// "VP80" the player reads it as IVF from its first frame on (kind IVF, width
// and height from the file header); any other codec is kOtherCodec. A file
// that is not IVF is rewound.
EVideoProbe ProbeIvf(TVideoPlayer& player);
// A raw stream: the first frame's size (4 bytes) below the frame limit and a
// VP8 key frame header behind it, read by the decoder's stream peek from the
// file's first 32 bytes; width and height come from that header. The file is
// rewound either way.
bool ProbeRawVp8(TVideoPlayer& player);

// A new player with the options, opened on the file; null when it does not
// open for playing (the OpenVideoFile result in *result).
std::unique_ptr<TVideoPlayer> CreateVideoPlayer(const std::string& path, unsigned options = 0,
                                                int* result = nullptr);
// DecodeVideoFrame on a player that may be null (0 then).
int DecodeWithPlayer(TVideoPlayer* player, uint8_t* destination, int pitch);
// Closes the player's file (printing the summary when asked) and releases it.
void CloseVideoPlayer(std::unique_ptr<TVideoPlayer>& player);

// Decoder controls: post-processing (control 3; flags of vp8_postproc_level)
// on a player opened with kPlayerPostProc, and the debug visualisers. True
// when the decoder took the setting; a refusal is said on standard error.
bool SetVideoPostProcessing(TVideoPlayer& player, int flags, int deblockingLevel, int noiseLevel);
bool SetVideoDebugView(TVideoPlayer& player, EVideoDebugView view, int value);

// The decoding summary: "<n> decoded frames/<m> showed frames in <t> us (<f> fps)".
std::string VideoSummary(const TVideoPlayer& player);

// Expands an output file-name pattern: %w is the frame width, %h its height,
// %1 to %9 the frame number with at least that many digits (zeros in front).
// False, with a message, at any other '%' sequence.
bool ExpandFramePattern(const std::string& pattern, int width, int height, int frame, std::string& out);
// Whether a pattern numbers its files by frame (holds %1 to %9).
bool PatternNumbersFrames(const std::string& pattern);

// Writes decoded frames as B, G, R, A rows (4 × width bytes each, no
// padding): into files named by a pattern (a pattern without a frame number
// gets every frame in one file), or in MD5 mode into one digest of them all.
class TFrameWriter {
public:
    TFrameWriter(std::string pattern, bool md5);
    ~TFrameWriter();
    TFrameWriter(const TFrameWriter&) = delete;
    TFrameWriter& operator=(const TFrameWriter&) = delete;

    // False when the name does not expand or the file cannot be written (said on standard error).
    bool Write(const uint8_t* pixels, int width, int height, int frame);
    // Closes the open file; in MD5 mode the digest as 32 hex digits, else "".
    std::string Finish();

private:
    struct TState;
    std::unique_ptr<TState> state;
};

// The frame dump: decodes the first `frames` frames of a video into one raw
// file of B, G, R, A frames of the video's size. The number of frames
// written; -1 when the video does not open, has no frame size, or the dump
// cannot be written.
int DumpVideoFrames(const std::string& video, const std::string& dump, int frames = kDumpFrames);

// One colour channel from an integer sum, clamped to 0..255.
inline uint8_t ClampToByte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Writes the I420 picture into dest as B, G, R, A rows pitch bytes apart:
// min(d_w, width) × min(d_h, height) pixels, so a picture larger than the
// destination is cut, never written past it. Integer arithmetic on the full
// luma range (no studio-swing offset).
void ConvertI420ToBgra(const vpx_image_t& image, uint8_t* dest, int pitch, int width, int height);
