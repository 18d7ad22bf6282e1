// The VP8 file player: WebM demuxing over libwebm's parser, raw size-prefixed
// frames, libvpx decoding and the I420 to B, G, R, A conversion.
#include "ui/video/TVideoPlayer.h"

#include <vpx/vp8dx.h>
#include <webm/callback.h>
#include <webm/reader.h>
#include <webm/status.h>
#include <webm/webm_parser.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/util/Log.h"

namespace {
// The stdio buffer of an open video file.
constexpr size_t kReadBufferSize = 4000096;
// Frame sizes above this are damage, never a frame.
constexpr uint32_t kMaxFrameSize = 0x10000000;
// A raw frame above this is suspicious, though still read.
constexpr uint32_t kRawFrameWarnSize = 0x40000;
// WebM frames are read in pieces of this size, so that memory follows the
// bytes that really arrive, not the size a damaged header claims.
constexpr uint64_t kFrameReadChunk = 1 << 16;

// Whether the player prints its failures (not when opened quiet).
bool Reports(const TVideoPlayer& p) { return !(p.options & kPlayerQuiet); }

// Bytes of the file after the current position.
int64_t RemainingBytes(const TVideoPlayer& p)
{
    off_t at = ftello(p.file);
    return at < 0 ? 0 : std::max<int64_t>(0, p.fileSize - at);
}

// A libwebm reader over a C file it does not own.
class TFileReader : public webm::Reader {
public:
    TFileReader(std::FILE* f, int64_t size) : file(f), fileSize(static_cast<uint64_t>(size)) {}

    webm::Status Read(std::size_t count, std::uint8_t* buffer, std::uint64_t* got) override
    {
        *got = std::fread(buffer, 1, count, file);
        position += *got;
        if (*got == count)
            return webm::Status(webm::Status::kOkCompleted);
        return webm::Status(*got > 0 ? webm::Status::kOkPartial : webm::Status::kEndOfFile);
    }

    webm::Status Skip(std::uint64_t count, std::uint64_t* skipped) override
    {
        uint64_t left = fileSize > position ? fileSize - position : 0;
        uint64_t n = std::min(count, left);
        *skipped = 0;
        if (n == 0 || fseeko(file, static_cast<off_t>(n), SEEK_CUR) != 0)
            return webm::Status(webm::Status::kEndOfFile);
        *skipped = n;
        position += n;
        return webm::Status(n == count ? webm::Status::kOkCompleted : webm::Status::kOkPartial);
    }

    std::uint64_t Position() const override { return position; }

private:
    std::FILE* file;
    uint64_t fileSize;
    uint64_t position = 0;
};
} // namespace

// The WebM side of a player: the parser, fed until the next frame of the
// video track has been read. Frames of other tracks are skipped.
class TWebMDemuxer : public webm::Callback {
public:
    TWebMDemuxer(std::FILE* file, int64_t size, bool quiet_) : reader(file, size), quiet(quiet_) {}

    // Parses up to the first frame of any track and judges the tracks.
    EVideoProbe Probe(int& width, int& height);
    // The next frame of the video track, valid until the next call; false at
    // the end of the file or at damage.
    bool NextFrame(const uint8_t*& data, size_t& size);

    webm::Status OnElementBegin(const webm::ElementMetadata& metadata, webm::Action* action) override;
    webm::Status OnEbml(const webm::ElementMetadata& metadata, const webm::Ebml& ebml) override;
    webm::Status OnTrackEntry(const webm::ElementMetadata& metadata, const webm::TrackEntry& entry) override;
    webm::Status OnSimpleBlockBegin(const webm::ElementMetadata& metadata, const webm::SimpleBlock& block,
                                    webm::Action* action) override;
    webm::Status OnBlockBegin(const webm::ElementMetadata& metadata, const webm::Block& block,
                              webm::Action* action) override;
    webm::Status OnFrame(const webm::FrameMetadata& metadata, webm::Reader* source,
                         std::uint64_t* bytesRemaining) override;

private:
    // The status that pauses the parser; it calls the same method again when fed next.
    static webm::Status Pause() { return webm::Status(webm::Status::kWouldBlock); }
    static webm::Status Refuse() { return webm::Status(webm::Status::kInvalidElementValue); }

    TFileReader reader;
    // Damage is not printed (the player was opened quiet).
    const bool quiet;
    webm::WebmParser parser;
    bool probing = true;
    bool sawElement = false;
    bool webmHeader = false;
    bool ended = false;
    // The first track of type video.
    bool haveVideoTrack = false;
    uint64_t videoTrack = 0;
    std::string videoCodec;
    uint64_t videoWidth = 0, videoHeight = 0;
    uint64_t blockTrack = 0;
    // The frame read by the last feed, held until the next NextFrame.
    bool frameReady = false;
    std::vector<uint8_t> frame;
};

webm::Status TWebMDemuxer::OnElementBegin(const webm::ElementMetadata& metadata, webm::Action* action)
{
    // A WebM file starts with its EBML header; anything else is not one.
    if (!sawElement) {
        sawElement = true;
        if (metadata.id != webm::Id::kEbml)
            return Refuse();
    }
    // Indexes, tags and chapters are not needed to play the frames in order.
    bool unused = metadata.id == webm::Id::kCues || metadata.id == webm::Id::kTags ||
                  metadata.id == webm::Id::kChapters || metadata.id == webm::Id::kSeekHead;
    *action = unused ? webm::Action::kSkip : webm::Action::kRead;
    return webm::Status(webm::Status::kOkCompleted);
}

webm::Status TWebMDemuxer::OnEbml(const webm::ElementMetadata&, const webm::Ebml& ebml)
{
    const std::string& type = ebml.doc_type.value();
    webmHeader = type == "webm" || type == "matroska";
    return webmHeader ? webm::Status(webm::Status::kOkCompleted) : Refuse();
}

webm::Status TWebMDemuxer::OnTrackEntry(const webm::ElementMetadata&, const webm::TrackEntry& entry)
{
    if (haveVideoTrack || entry.track_type.value() != webm::TrackType::kVideo)
        return webm::Status(webm::Status::kOkCompleted);
    haveVideoTrack = true;
    videoTrack = entry.track_number.value();
    videoCodec = entry.codec_id.value();
    const webm::Video& video = entry.video.value();
    if (entry.video.is_present() && video.pixel_width.is_present() && video.pixel_height.is_present()) {
        videoWidth = video.pixel_width.value();
        videoHeight = video.pixel_height.value();
    }
    return webm::Status(webm::Status::kOkCompleted);
}

webm::Status TWebMDemuxer::OnSimpleBlockBegin(const webm::ElementMetadata&, const webm::SimpleBlock& block,
                                              webm::Action* action)
{
    blockTrack = block.track_number;
    *action = webm::Action::kRead;
    return webm::Status(webm::Status::kOkCompleted);
}

webm::Status TWebMDemuxer::OnBlockBegin(const webm::ElementMetadata&, const webm::Block& block,
                                        webm::Action* action)
{
    blockTrack = block.track_number;
    *action = webm::Action::kRead;
    return webm::Status(webm::Status::kOkCompleted);
}

webm::Status TWebMDemuxer::OnFrame(const webm::FrameMetadata& metadata, webm::Reader* source,
                                   std::uint64_t* bytesRemaining)
{
    // The probe stops at the first frame: the tracks are known by then.
    if (probing)
        return Pause();
    if (!haveVideoTrack || blockTrack != videoTrack)
        return webm::Callback::OnFrame(metadata, source, bytesRemaining);
    // One frame per feed: the next one waits for the next NextFrame.
    if (frameReady)
        return Pause();
    if (metadata.size > kMaxFrameSize) {
        if (!quiet)
            LogError("Error: Read invalid frame size (%llu)", static_cast<unsigned long long>(metadata.size));
        return Refuse();
    }
    if (*bytesRemaining == metadata.size)
        frame.clear();
    while (*bytesRemaining > 0) {
        size_t at = frame.size();
        uint64_t want = std::min(*bytesRemaining, kFrameReadChunk);
        frame.resize(at + want);
        uint64_t got = 0;
        webm::Status status = source->Read(static_cast<size_t>(want), frame.data() + at, &got);
        frame.resize(at + got);
        *bytesRemaining -= got;
        if (status.code != webm::Status::kOkCompleted && status.code != webm::Status::kOkPartial)
            return status;
    }
    frameReady = true;
    return webm::Status(webm::Status::kOkCompleted);
}

EVideoProbe TWebMDemuxer::Probe(int& width, int& height)
{
    webm::Status status = parser.Feed(this, &reader);
    probing = false;
    // The parser reached the first frame (paused) or read a whole file without one.
    bool reachedFrames = status.code == webm::Status::kWouldBlock || status.code == webm::Status::kOkCompleted;
    if (!webmHeader || !reachedFrames)
        return EVideoProbe::kNotThisKind;
    if (!haveVideoTrack || videoCodec != "V_VP8")
        return EVideoProbe::kOtherCodec;
    if (videoWidth == 0 || videoHeight == 0)
        return EVideoProbe::kNotThisKind;
    width = static_cast<int>(std::min<uint64_t>(videoWidth, INT32_MAX));
    height = static_cast<int>(std::min<uint64_t>(videoHeight, INT32_MAX));
    return EVideoProbe::kVp8;
}

bool TWebMDemuxer::NextFrame(const uint8_t*& data, size_t& size)
{
    frameReady = false;
    if (ended)
        return false;
    webm::Status status = parser.Feed(this, &reader);
    if (status.code != webm::Status::kWouldBlock)
        ended = true;
    if (!frameReady)
        return false;
    data = frame.data();
    size = frame.size();
    return true;
}

TVideoPlayer::TVideoPlayer() = default;

TVideoPlayer::~TVideoPlayer() { CloseVideoFile(*this); }

void InitVideoPlayer(TVideoPlayer& p)
{
    CloseVideoFile(p);
    p.options = 0;
    p.summaryDue = false;
    p.kind = kVideoRaw;
    p.compressed.clear();
    p.frameData = nullptr;
    p.frameSize = 0;
    p.failed = false;
    p.width = p.height = 0;
    p.fourcc[0] = 0;
    p.output = nullptr;
    p.decodeMicros = 0;
    p.decodedFrames = p.shownFrames = 0;
}

namespace {
// Releases the demuxer and the file (then its buffer).
void ReleaseInput(TVideoPlayer& p)
{
    p.webm.reset();
    p.frameData = nullptr;
    p.frameSize = 0;
    if (p.file) {
        std::fclose(p.file);
        p.file = nullptr;
    }
    p.fileBuffer.reset();
}

void ReleaseDecoder(TVideoPlayer& p)
{
    if (!p.decoderLive)
        return;
    p.decoderLive = false;
    if (vpx_codec_destroy(&p.decoder) != VPX_CODEC_OK && Reports(p))
        LogError("Failed to destroy decoder: %s", vpx_codec_error(&p.decoder));
}

int64_t FileSize(std::FILE* f)
{
    if (fseeko(f, 0, SEEK_END) != 0)
        return 0;
    off_t size = ftello(f);
    std::rewind(f);
    return size < 0 ? 0 : size;
}

// Chooses WebM or raw reading; kVideoOpenOk or the refusal.
int ChooseContainer(TVideoPlayer& p)
{
    int w = 0, h = 0;
    EVideoProbe found = ProbeWebM(p);
    if (found == EVideoProbe::kNotThisKind && (p.options & kPlayerProbeAll)) {
        found = ProbeIvf(p);
        if (found == EVideoProbe::kNotThisKind && !ProbeRawVp8(p))
            return kVideoOpenOk;
        if (found == EVideoProbe::kNotThisKind)
            found = EVideoProbe::kVp8;
    }
    switch (found) {
    case EVideoProbe::kOtherCodec:
        // Printed, but the game goes on: the video ends as finished.
        if (Reports(p))
            LogError("Not VP8 video, quitting.");
        return kVideoOpenNotVp8;
    case EVideoProbe::kNotThisKind:
        return kVideoOpenOk;
    case EVideoProbe::kVp8:
        w = p.width;
        h = p.height;
        break;
    }
    if (w > kMaxVideoSide || h > kMaxVideoSide) {
        if (Reports(p))
            LogError("video: frame size %d x %d is larger than %d x %d", w, h, kMaxVideoSide, kMaxVideoSide);
        return kVideoOpenTooLarge;
    }
    return kVideoOpenOk;
}
} // namespace

int OpenVideoFile(TVideoPlayer& p, const std::string& path, int& width, int& height)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return kVideoOpenNoFile;
    return OpenVideoStream(p, f, width, height);
}

int OpenVideoStream(TVideoPlayer& p, std::FILE* f, int& width, int& height)
{
    CloseVideoFile(p);
    // What an earlier file of this player found does not carry over.
    p.kind = kVideoRaw;
    p.width = p.height = 0;
    p.fourcc[0] = 0;
    p.failed = false;
    p.file = f;
    // A large read buffer; when it cannot be set the default buffering serves.
    p.fileBuffer.reset(new (std::nothrow) char[kReadBufferSize]);
    if (!p.fileBuffer || setvbuf(f, p.fileBuffer.get(), _IOFBF, kReadBufferSize) != 0)
        p.fileBuffer.reset();
    p.fileSize = FileSize(f);
    int chosen = ChooseContainer(p);
    if (chosen != kVideoOpenOk) {
        ReleaseInput(p);
        return chosen;
    }
    vpx_codec_dec_cfg_t config{};
    vpx_codec_flags_t flags = 0;
    if (p.options & kPlayerPostProc) {
        if (vpx_codec_get_caps(vpx_codec_vp8_dx()) & VPX_CODEC_CAP_POSTPROC)
            flags |= VPX_CODEC_USE_POSTPROC;
        else
            LogError("video: this VP8 decoder offers no post-processing");
    }
    if (vpx_codec_dec_init(&p.decoder, vpx_codec_vp8_dx(), &config, flags) != VPX_CODEC_OK) {
        if (Reports(p))
            LogError("Failed to initialize decoder: %s", vpx_codec_error(&p.decoder));
        ReleaseInput(p);
        return kVideoOpenNoDecoder;
    }
    p.decoderLive = true;
    p.summaryDue = (p.options & (kPlayerSummary | kPlayerProgress)) != 0;
    if (p.width > 0 && p.height > 0) {
        width = p.width;
        height = p.height;
    }
    return kVideoOpenOk;
}

EVideoProbe ProbeIvf(TVideoPlayer& p)
{
    // Signature, version, header size, codec tag, width, height, rate, scale, frame count, unused.
    uint8_t header[32];
    const bool read = std::fread(header, 1, sizeof header, p.file) == sizeof header;
    if (!read || std::memcmp(header, "DKIF", 4) != 0) {
        std::rewind(p.file);
        return EVideoProbe::kNotThisKind;
    }
    if (std::memcmp(header + 8, "VP80", 4) != 0)
        return EVideoProbe::kOtherCodec;
    const uint32_t headerSize = uint32_t(header[6]) | uint32_t(header[7]) << 8;
    if (headerSize > sizeof header && fseeko(p.file, static_cast<off_t>(headerSize), SEEK_SET) != 0)
        return EVideoProbe::kOtherCodec;
    p.width = int(header[12]) | int(header[13]) << 8;
    p.height = int(header[14]) | int(header[15]) << 8;
    std::memcpy(p.fourcc, "VP8", 4);
    p.kind = kVideoIvf;
    return EVideoProbe::kVp8;
}

bool ProbeRawVp8(TVideoPlayer& p)
{
    uint8_t head[32];
    const size_t got = std::fread(head, 1, sizeof head, p.file);
    std::rewind(p.file);
    if (got < 4)
        return false;
    const uint32_t size = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 |
                          uint32_t(head[3]) << 24;
    vpx_codec_stream_info_t info{};
    info.sz = sizeof(info);
    if (size > kMaxFrameSize ||
        vpx_codec_peek_stream_info(vpx_codec_vp8_dx(), head + 4, static_cast<unsigned>(got - 4), &info) !=
            VPX_CODEC_OK ||
        info.w == 0 || info.h == 0)
        return false;
    p.width = static_cast<int>(info.w);
    p.height = static_cast<int>(info.h);
    std::memcpy(p.fourcc, "VP8", 4);
    return true;
}

EVideoProbe ProbeWebM(TVideoPlayer& p)
{
    p.webm = std::make_unique<TWebMDemuxer>(p.file, p.fileSize, !Reports(p));
    int w = 0, h = 0;
    EVideoProbe found = p.webm->Probe(w, h);
    if (found != EVideoProbe::kVp8) {
        p.webm.reset();
        std::rewind(p.file);
        return found;
    }
    p.width = w;
    p.height = h;
    std::memcpy(p.fourcc, "VP8", 4);
    p.kind = kVideoWebM;
    return found;
}

namespace {
// The next size-prefixed frame of a raw (or IVF) file: 0 when read, 1 at the end.
int ReadRawFrame(TVideoPlayer& p)
{
    uint8_t header[12];
    size_t headerSize = p.kind == kVideoIvf ? 12 : 4;
    if (std::fread(header, 1, headerSize, p.file) != headerSize) {
        if (!std::feof(p.file) && Reports(p))
            LogError("Failed to read frame size");
        return 1;
    }
    uint32_t size = uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 |
                    uint32_t(header[3]) << 24;
    if (size > kMaxFrameSize) {
        if (Reports(p))
            LogError("Error: Read invalid frame size (%u)", size);
        size = 0;
    }
    if (size > kRawFrameWarnSize && p.kind == kVideoRaw && Reports(p))
        LogError("Warning: Read invalid frame size (%u) - not a raw file?", size);
    if (size == 0)
        return 1;
    // A size beyond the file's end is a short read; no buffer is grown for it.
    if (static_cast<int64_t>(size) > RemainingBytes(p)) {
        if (Reports(p))
            LogError("Failed to read full frame");
        return 1;
    }
    if (p.compressed.size() < size)
        p.compressed.resize(size_t(size) * 2);
    if (std::fread(p.compressed.data(), 1, size, p.file) != size) {
        if (Reports(p))
            LogError("Failed to read full frame");
        return 1;
    }
    p.frameData = p.compressed.data();
    p.frameSize = size;
    return 0;
}
} // namespace

int ReadVideoFrame(TVideoPlayer& p)
{
    if (!p.file)
        return 1;
    if (p.kind == kVideoWebM)
        return p.webm && p.webm->NextFrame(p.frameData, p.frameSize) ? 0 : 1;
    return ReadRawFrame(p);
}

namespace {
// A key frame may declare any size up to 16383 a side, and the decoder
// allocates its buffers for it: a damaged frame beyond what a texture holds
// is refused before it reaches the decoder.
bool FrameSizeAcceptable(const TVideoPlayer& p)
{
    vpx_codec_stream_info_t info{};
    info.sz = sizeof(info);
    if (vpx_codec_peek_stream_info(vpx_codec_vp8_dx(), p.frameData, static_cast<unsigned>(p.frameSize), &info) !=
            VPX_CODEC_OK ||
        !info.is_kf)
        return true;
    if (info.w <= unsigned(kMaxVideoSide) && info.h <= unsigned(kMaxVideoSide))
        return true;
    if (Reports(p))
        LogError("Failed to decode frame: frame size %u x %u is larger than %d x %d", info.w, info.h, kMaxVideoSide,
                 kMaxVideoSide);
    return false;
}

// After a decode error: everything is released, once, and the player answers 0.
void FailDecoding(TVideoPlayer& p)
{
    ReleaseDecoder(p);
    ReleaseInput(p);
    p.compressed = {};
    p.failed = true;
}

bool DecodeCurrentFrame(TVideoPlayer& p)
{
    if (!FrameSizeAcceptable(p))
        return false;
    auto start = std::chrono::steady_clock::now();
    vpx_codec_err_t result =
        vpx_codec_decode(&p.decoder, p.frameData, static_cast<unsigned>(p.frameSize), nullptr, 0);
    p.decodeMicros += static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    if (result == VPX_CODEC_OK)
        return true;
    if (!Reports(p))
        return false;
    LogError("Failed to decode frame: %s", vpx_codec_error(&p.decoder));
    if (const char* detail = vpx_codec_error_detail(&p.decoder))
        LogError("  Additional information: %s", detail);
    return false;
}
} // namespace

int DecodeVideoFrame(TVideoPlayer& p, uint8_t* destination, int pitch)
{
    if (p.failed || !p.decoderLive)
        return 0;
    p.output = destination;
    if (ReadVideoFrame(p) != 0)
        return 0;
    if (!DecodeCurrentFrame(p)) {
        FailDecoding(p);
        return 0;
    }
    ++p.decodedFrames;
    vpx_codec_iter_t iter = nullptr;
    vpx_image_t* image = vpx_codec_get_frame(&p.decoder, &iter);
    if (image && destination && !(p.options & kPlayerNoConvert)) {
        ConvertI420ToBgra(*image, destination, pitch, p.width, p.height);
        ++p.shownFrames;
    }
    if (p.options & kPlayerProgress) {
        std::fprintf(stderr, "%s\r", VideoSummary(p).c_str());
        std::fflush(stderr);
    }
    return 1;
}

void CloseVideoFile(TVideoPlayer& p)
{
    if (p.summaryDue) {
        p.summaryDue = false;
        LogError("%s", VideoSummary(p).c_str());
    }
    ReleaseDecoder(p);
    ReleaseInput(p);
}

namespace {
// One pixel by the integer table.
inline void ConvertPixel(int y, int u, int v, uint8_t* out)
{
    const int cb = u - 128, cr = v - 128;
    out[0] = ClampToByte(y + ((222 * cb) >> 7));
    out[1] = ClampToByte(y - ((43 * cb + 89 * cr) >> 7));
    out[2] = ClampToByte(y + ((175 * cr) >> 7));
    out[3] = 255;
}

#if defined(__SSE2__)
// Eight pixels' luma and chroma as 16-bit lanes into B, G, R sums (the same
// integer table: every product fits in 16 bits, and the shifts are arithmetic).
inline void ConvertLanes(__m128i y, __m128i u, __m128i v, __m128i& b, __m128i& g, __m128i& r)
{
    const __m128i cb = _mm_sub_epi16(u, _mm_set1_epi16(128));
    const __m128i cr = _mm_sub_epi16(v, _mm_set1_epi16(128));
    b = _mm_add_epi16(y, _mm_srai_epi16(_mm_mullo_epi16(cb, _mm_set1_epi16(222)), 7));
    g = _mm_sub_epi16(y, _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(cb, _mm_set1_epi16(43)),
                                                      _mm_mullo_epi16(cr, _mm_set1_epi16(89))),
                                        7));
    r = _mm_add_epi16(y, _mm_srai_epi16(_mm_mullo_epi16(cr, _mm_set1_epi16(175)), 7));
}

// Sixteen pixels of a row (eight chroma samples); packing saturates, which is the clamp.
// Streaming stores (out 16-byte aligned) pass the cache by: a converted frame
// is read again only frames later, when the cache holds other things.
template <bool streaming>
inline void Convert16(const uint8_t* ys, const uint8_t* us, const uint8_t* vs, uint8_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys));
    const __m128i u = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(us));
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(vs));
    const __m128i uu = _mm_unpacklo_epi8(u, u), vv = _mm_unpacklo_epi8(v, v);
    __m128i b0, g0, r0, b1, g1, r1;
    ConvertLanes(_mm_unpacklo_epi8(y, zero), _mm_unpacklo_epi8(uu, zero), _mm_unpacklo_epi8(vv, zero), b0, g0, r0);
    ConvertLanes(_mm_unpackhi_epi8(y, zero), _mm_unpackhi_epi8(uu, zero), _mm_unpackhi_epi8(vv, zero), b1, g1, r1);
    const __m128i b = _mm_packus_epi16(b0, b1), g = _mm_packus_epi16(g0, g1), r = _mm_packus_epi16(r0, r1);
    const __m128i a = _mm_set1_epi8(static_cast<char>(0xFF));
    const __m128i bgLo = _mm_unpacklo_epi8(b, g), bgHi = _mm_unpackhi_epi8(b, g);
    const __m128i raLo = _mm_unpacklo_epi8(r, a), raHi = _mm_unpackhi_epi8(r, a);
    __m128i* o = reinterpret_cast<__m128i*>(out);
    const __m128i p0 = _mm_unpacklo_epi16(bgLo, raLo), p1 = _mm_unpackhi_epi16(bgLo, raLo);
    const __m128i p2 = _mm_unpacklo_epi16(bgHi, raHi), p3 = _mm_unpackhi_epi16(bgHi, raHi);
    if constexpr (streaming) {
        _mm_stream_si128(o + 0, p0);
        _mm_stream_si128(o + 1, p1);
        _mm_stream_si128(o + 2, p2);
        _mm_stream_si128(o + 3, p3);
    } else {
        _mm_storeu_si128(o + 0, p0);
        _mm_storeu_si128(o + 1, p1);
        _mm_storeu_si128(o + 2, p2);
        _mm_storeu_si128(o + 3, p3);
    }
}
#endif
} // namespace

void ConvertI420ToBgra(const vpx_image_t& image, uint8_t* dest, int pitch, int width, int height)
{
    if (image.fmt != VPX_IMG_FMT_I420 || !dest)
        return;
    const int w = std::min(static_cast<int>(image.d_w), width);
    const int h = std::min(static_cast<int>(image.d_h), height);
#if defined(__SSE2__)
    const bool aligned = ((reinterpret_cast<uintptr_t>(dest) | static_cast<uintptr_t>(pitch)) & 15) == 0;
#endif
    for (int r = 0; r < h; ++r) {
        const uint8_t* ys = image.planes[VPX_PLANE_Y] + static_cast<ptrdiff_t>(r) * image.stride[VPX_PLANE_Y];
        const uint8_t* us = image.planes[VPX_PLANE_U] + static_cast<ptrdiff_t>(r >> 1) * image.stride[VPX_PLANE_U];
        const uint8_t* vs = image.planes[VPX_PLANE_V] + static_cast<ptrdiff_t>(r >> 1) * image.stride[VPX_PLANE_V];
        uint8_t* out = dest + static_cast<ptrdiff_t>(r) * pitch;
        int x = 0;
#if defined(__SSE2__)
        // The plain loop runs at about a tenth of the speed (bench_Video).
        if (aligned)
            for (; x + 16 <= w; x += 16)
                Convert16<true>(ys + x, us + x / 2, vs + x / 2, out + 4 * x);
        else
            for (; x + 16 <= w; x += 16)
                Convert16<false>(ys + x, us + x / 2, vs + x / 2, out + 4 * x);
#endif
        for (; x < w; ++x)
            ConvertPixel(ys[x], us[x >> 1], vs[x >> 1], out + 4 * x);
    }
#if defined(__SSE2__)
    // The streamed rows are seen by every later reader, the other thread's included.
    _mm_sfence();
#endif
}
