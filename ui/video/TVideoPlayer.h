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

// What ProbeWebM found.
enum class EWebMProbe { kNotWebM, kVp8, kOtherCodec };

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
};

// Clears the record: no file, raw kind, no decoder, statistics 0.
void InitVideoPlayer(TVideoPlayer& player);
// Opens the file for reading; a WebM file is read through its video track,
// any other file as raw frames. The track's frame size goes to width and
// height (left as they are for raw files). One of the kVideoOpen results; on
// failure nothing stays open.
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
// kNotWebM the file is rewound for reading as raw frames.
EWebMProbe ProbeWebM(TVideoPlayer& player);

// Writes the I420 picture into dest as B, G, R, A rows pitch bytes apart:
// min(d_w, width) × min(d_h, height) pixels, so a picture larger than the
// destination is cut, never written past it. Integer arithmetic on the full
// luma range (no studio-swing offset).
void ConvertI420ToBgra(const vpx_image_t& image, uint8_t* dest, int pitch, int width, int height);
