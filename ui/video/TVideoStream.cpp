/*
 * Decodes a video into a ring of frame buffers on one side and hands the frames, oldest first, to
 * the main thread on the other. The order is fixed: Open learns the frame size, GetTexture
 * publishes the row pitch and byte size, AllocateFrames fills the ring, and SetReady lets
 * TakeFrame read it. DecodeThread sleeps whenever it has to wait, while StartInline and Pump
 * decode in steps for a caller without a thread. Close ends the decoding but leaves the ring until
 * ReleaseFrames.
 */
#include "ui/video/TVideoStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/assets/TAssetManager.h"
#include "engine/render/TRender.h"
#include "engine/util/Log.h"
#include "ui/video/TVideoPlayer.h"

namespace {
// Ring sizes: frames decoded ahead by a thread, and inside the frame update.
constexpr int kThreadedRing = 15;
constexpr int kInlineRing = 3;

// Copies n bytes of a frame. Both ends 16-byte aligned: with streaming
// stores, which neither read the destination first nor keep it in the cache
// (the texture is read next by its upload, not by this thread).
void CopyFrameBytes(uint8_t* dest, const uint8_t* source, size_t n)
{
#if defined(__SSE2__)
    // OR-ing the two addresses tests both at once: a low bit set in either one survives, and the
    // aligned loads and streaming stores below would fault on it.
    if (((reinterpret_cast<uintptr_t>(dest) | reinterpret_cast<uintptr_t>(source)) & 15) == 0) {
        size_t i = 0;
        for (; i + 64 <= n; i += 64) {
            const __m128i* s = reinterpret_cast<const __m128i*>(source + i);
            __m128i* d = reinterpret_cast<__m128i*>(dest + i);
            const __m128i a = _mm_load_si128(s), b = _mm_load_si128(s + 1);
            const __m128i c = _mm_load_si128(s + 2), e = _mm_load_si128(s + 3);
            _mm_stream_si128(d, a);
            _mm_stream_si128(d + 1, b);
            _mm_stream_si128(d + 2, c);
            _mm_stream_si128(d + 3, e);
        }
        // Streaming stores are weakly ordered, so the fence makes them visible before any store
        // that follows.
        _mm_sfence();
        // The tail that fills no 64-byte block: with n = 100 the loop copies 64 bytes and this
        // copies 36.
        std::memcpy(dest + i, source + i, n - i);
        return;
    }
#endif
    std::memcpy(dest, source, n);
}
} // namespace

TVideoStream::TVideoStream(const std::string& path_) : path(path_) {}

TVideoStream::~TVideoStream() = default;

template <class F>
void TVideoStream::LockedWrite(F&& write)
{
    busy.fetch_add(1, std::memory_order_acq_rel);
    lock.Enter();
    write();
    lock.Leave();
    // Busy has to drop before the wake: a decoder woken earlier would still read the flags as
    // unset and go back to sleep.
    busy.fetch_sub(1, std::memory_order_acq_rel);
    WakeDecoder();
}

template <class F>
void TVideoStream::WaitUntil(F&& condition)
{
    std::unique_lock<std::mutex> guard(wakeMutex);
    // The condition is tested before the first sleep, so a change made before this call is not
    // missed.
    wake.wait(guard, condition);
}

void TVideoStream::WakeDecoder()
{
    // Taking the mutex orders the change before a waiter's next test.
    { std::lock_guard<std::mutex> guard(wakeMutex); }
    wake.notify_all();
}

void TVideoStream::RequestStop()
{
    LockedWrite([this] { stop.store(true, std::memory_order_release); });
}

void TVideoStream::SetReady()
{
    LockedWrite([this] { ready.store(true, std::memory_order_release); });
}

// A false answer may only mean that a write is in progress, so callers ask again later or wait for
// the wake that ends each LockedWrite.
bool TVideoStream::IsStopRequested() const { return !IsBusy() && stop.load(std::memory_order_acquire); }

bool TVideoStream::IsReady() const { return !IsBusy() && ready.load(std::memory_order_acquire); }

bool TVideoStream::IsClosed() const { return !IsBusy() && closed.load(std::memory_order_acquire); }

int TVideoStream::GetFrameBytes() const { return IsBusy() ? 0 : frameBytes.load(std::memory_order_acquire); }

bool TVideoStream::HasFreeFrame() const
{
    for (int i = 0; i < count; ++i)
        if (ring[i].consumed.load(std::memory_order_acquire))
            return true;
    return false;
}

bool TVideoStream::HasWaitingFrame() const
{
    for (int i = 0; i < count; ++i)
        if (!ring[i].consumed.load(std::memory_order_acquire))
            return true;
    return false;
}

bool TVideoStream::Open()
{
    // Later calls repeat the first outcome, so this may be called on every update without opening
    // the file again.
    if (openTried)
        return IsOpen();
    openTried = true;
    player = std::make_unique<TVideoPlayer>();
    InitVideoPlayer(*player);
    int w = 0, h = 0;
    int result = OpenVideoFile(*player, path, w, h);
    if (result == kVideoOpenNoFile)
        LogError("video: can't open %s", path.c_str());
    else if (result == kVideoOpenOk && (w <= 0 || h <= 0))
        LogError("video: %s has no frame size (not a WebM file); it is not shown", path.c_str());
    if (result != kVideoOpenOk || w <= 0 || h <= 0) {
        // Nothing will ever publish a frame size: end the stream now.
        Close();
        return false;
    }
    width = w;
    height = h;
    opened.store(true, std::memory_order_release);
    return true;
}

TSafePointer<TTexture*> TVideoStream::GetTexture()
{
    TAssetManager* manager = AssetManager();
    if (!IsValid() && IsOpen() && manager) {
        TSafePointer<TTexture*> made = manager->CreateTexture(width, height, kTextureDynamic, "video");
        int texturePitch = 0;
        if (TTexture* texture = made.Get(); texture && texture->Lock(&texturePitch, true))
            texture->Unlock();
        // A failed lock leaves the pitch at 0 and this pointer unset, so the next call tries
        // again.
        if (texturePitch > 0) {
            // Frames are decoded whole even when a cached texture is narrower.
            int rowBytes = std::max(texturePitch, width * 4);
            // The pitch goes out before frameBytes, because a nonzero frameBytes is what lets the
            // decoding thread go on to read it. For a 640x360 video and a texture pitch of 2048,
            // rowBytes is 2560 and frameBytes 921600.
            pitch.store(rowBytes, std::memory_order_release);
            LockedWrite([&] { frameBytes.store(rowBytes * height, std::memory_order_release); });
            TSafePointer<TTexture*>::operator=(made);
            // One empty drawing pass clears the new texture.
            if (RenderContext && RenderContext->PushRenderTarget(made))
                RenderContext->PopRenderTarget();
        }
    }
    return *this;
}

bool TVideoStream::DecodeInto(TVideoFrame& entry)
{
    if (!DecodeVideoFrame(*player, entry.pixels.get(), ringPitch)) {
        more.store(false, std::memory_order_release);
        return false;
    }
    // The stamp and pixels must be complete before consumed is cleared, since from then on the
    // main thread may read the entry.
    entry.stamp = nextStamp++;
    entry.consumed.store(false, std::memory_order_release);
    return true;
}

void TVideoStream::AllocateFrames(int n)
{
    // The layout is fixed here for the life of the ring. A texture made again later may have
    // another pitch, which TakeFrame handles row by row.
    ringPitch = pitch.load(std::memory_order_acquire);
    ringRows = height;
    ringBytes = static_cast<size_t>(ringPitch) * ringRows;
    ring = std::make_unique<TVideoFrame[]>(static_cast<size_t>(n));
    count = n;
    for (int i = 0; i < n; ++i)
        ring[i].pixels.reset(new uint8_t[ringBytes]);
    // Entries left free by a short file are never shown.
    for (int i = 0; i < n; ++i)
        if (!DecodeInto(ring[i]))
            break;
}

void TVideoStream::FillFreeFrames()
{
    if (!IsReady() || !HasMoreFrames() || IsStopRequested())
        return;
    // Entries are refilled in whatever slots are free; the stamps, not the positions, keep the
    // showing order.
    for (int i = 0; i < count; ++i) {
        if (!ring[i].consumed.load(std::memory_order_acquire))
            continue;
        if (!DecodeInto(ring[i]))
            break;
    }
}

bool TVideoStream::TakeFrame(uint8_t* dest, int destPitch, int destRows)
{
    // Frames decoded before the file's end are still shown; a stop shows none.
    if (!IsReady() || IsStopRequested())
        return false;
    // With waiting stamps 15, 16 and 2 the third entry is taken, whatever its place in the ring.
    TVideoFrame* oldest = nullptr;
    for (int i = 0; i < count; ++i) {
        TVideoFrame& entry = ring[i];
        if (!entry.consumed.load(std::memory_order_acquire) && (!oldest || entry.stamp < oldest->stamp))
            oldest = &entry;
    }
    if (!oldest)
        return false;
    // Equal pitches allow one copy of the whole block, row padding included. Otherwise each row is
    // cut to the smaller pitch, so neither buffer is overrun.
    if (dest && destPitch == ringPitch && destRows >= ringRows) {
        CopyFrameBytes(dest, oldest->pixels.get(), ringBytes);
    } else if (dest) {
        size_t rowBytes = static_cast<size_t>(std::min(destPitch, ringPitch));
        for (int r = 0; r < std::min(destRows, ringRows); ++r)
            CopyFrameBytes(dest + static_cast<size_t>(r) * destPitch,
                           oldest->pixels.get() + static_cast<size_t>(r) * ringPitch, rowBytes);
    }
    // Freed only after the copy, as the decoder may overwrite the entry from this point. Without a
    // dest the frame is simply dropped.
    oldest->consumed.store(true, std::memory_order_release);
    WakeDecoder();
    return true;
}

void TVideoStream::Close()
{
    // Reads the flag itself instead of IsClosed, which would answer false during another flag's
    // write and let the player be closed twice.
    if (closed.load(std::memory_order_acquire))
        return;
    if (player)
        CloseVideoFile(*player);
    LockedWrite([this] { closed.store(true, std::memory_order_release); });
}

void TVideoStream::ReleaseFrames()
{
    // With count at 0 the loops over the ring visit nothing, so TakeFrame finds no frame
    // afterwards.
    ring.reset();
    count = 0;
}

void TVideoStream::StartInline()
{
    AllocateFrames(kInlineRing);
    SetReady();
}

void TVideoStream::Pump()
{
    if (HasMoreFrames()) {
        if (IsClosed())
            return;
        // If the file ends during this call, the stream is closed by the next Pump, through the
        // branch below.
        FillFreeFrames();
        if (IsStopRequested())
            Close();
    } else if (!IsClosed()) {
        Close();
    }
}

int TVideoStream::DecodeThread(TVideoStream* s)
{
    if (!s->Open())
        return 1;
    // The frame size comes from GetTexture on the main thread. A stop also ends the wait, so a
    // video stopped before it has a texture does not hang the join.
    s->WaitUntil([s] { return s->GetFrameBytes() != 0 || s->IsStopRequested(); });
    if (!s->IsStopRequested()) {
        s->AllocateFrames(kThreadedRing);
        s->SetReady();
    }
    while (s->HasMoreFrames() && !s->IsStopRequested()) {
        s->FillFreeFrames();
        // Tested again before sleeping: after the file's end there is nothing left to decode, and
        // waiting for a free entry would only delay Close.
        if (s->IsStopRequested() || !s->HasMoreFrames())
            break;
        // A full ring: sleep until the main thread frees an entry or stops.
        s->WaitUntil([s] { return s->HasFreeFrame() || s->IsStopRequested(); });
    }
    s->Close();
    return 1;
}
