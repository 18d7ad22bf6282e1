#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/render/TTexture.h"
#include "engine/util/TLock.h"
#include "engine/util/TSafePointer.h"

struct TVideoPlayer;

// One entry of a stream's ring: free (consumed) or waiting with a decoded frame.
// The consumed mark hands the entry between the threads: the decoding side
// writes pixels and stamp only into free entries and then marks them waiting;
// the main thread reads only waiting entries and then marks them free.
struct TVideoFrame {
    // Not cleared when allocated: an entry is only read once a frame was decoded into it.
    std::unique_ptr<uint8_t[]> pixels;
    std::atomic<bool> consumed{true};
    // Decoding order: the waiting entry with the smallest stamp is shown first.
    int stamp = 0;
};

// The decoded-frame ring of a playing video, owned by its Video model. On a
// machine with several processors a thread of its own (DecodeThread) decodes
// frames ahead into 15 buffers; otherwise the main thread decodes into 3
// inside the frame update (StartInline, Pump). The stream is itself the weak
// pointer to the dynamic texture "video" that the main thread copies the due
// frame into.
//
// The flags stop, ready and closed and the frame size are written inside the
// lock with the busy counter raised around it; readers take no lock and see
// the flags unset (and the size 0) while a write is in progress.
class TVideoStream : public TSafePointer<TTexture*> {
public:
    explicit TVideoStream(const std::string& path);
    // The decoding thread must have ended (or never started).
    ~TVideoStream() override;
    TVideoStream(const TVideoStream&) = delete;
    TVideoStream& operator=(const TVideoStream&) = delete;

    // Main thread. Once the player is open: creates the texture "video" of the
    // frame size, learns its row pitch and publishes the frame size to the
    // decoding side. Returns the texture, empty while there is none.
    TSafePointer<TTexture*> GetTexture();
    // Main thread. Takes the oldest waiting frame, copying it into dest (rows
    // destPitch bytes apart, at most destRows of them) when given; nothing
    // before the ring is ready or after a stop. Frames decoded before the
    // file's end stay in the ring until taken. True when a frame was taken.
    bool TakeFrame(uint8_t* dest, int destPitch, int destRows);

    // Decoding side. Creates and opens the player; false (and the stream
    // closed at once) when the file does not open or reports no frame size.
    bool Open();
    // Allocates n entries of the frame size and decodes a frame into each, in
    // ring order; the pass ends at the first failure, which ends the stream.
    void AllocateFrames(int n);
    // Decodes into every free entry, in ring order, while the ring is ready,
    // the file has frames and no stop was asked; ends at the first failure.
    void FillFreeFrames();
    // Closes the player and marks the stream closed. The ring stays until the
    // main thread releases it (ReleaseFrames): it may still be copying from it.
    void Close();
    // Without a thread: a ring of 3, then ready.
    void StartInline();
    // Without a thread, each update: decode into free entries, close after a
    // stop or at the end.
    void Pump();

    // Main thread, once closed: frees the ring.
    void ReleaseFrames();

    void RequestStop();
    void SetReady();
    bool IsStopRequested() const;
    bool IsReady() const;
    bool IsClosed() const;
    bool IsBusy() const { return busy.load(std::memory_order_acquire) != 0; }
    int GetFrameBytes() const;
    bool HasMoreFrames() const { return more.load(std::memory_order_acquire); }
    bool IsOpen() const { return opened.load(std::memory_order_acquire); }
    // Main thread: a decoded frame waits in the ring.
    bool HasWaitingFrame() const;

    // The body of the decoding thread; answers 1 like the thread it runs on.
    static int DecodeThread(TVideoStream* stream);

    const std::string& GetPath() const { return path; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    // Ring entries; 0 until the ring is ready (the ready flag publishes it).
    int GetFrameCount() const { return IsReady() ? count : 0; }

private:
    // Runs the write inside the lock with busy raised, then wakes the decoder.
    template <class F>
    void LockedWrite(F&& write);
    // Decoding side: sleeps until the condition holds (tested under the wake mutex).
    template <class F>
    void WaitUntil(F&& condition);
    void WakeDecoder();
    bool HasFreeFrame() const;
    // Decodes the next frame into an entry and marks it waiting; false at the
    // end or at an error, which clears more.
    bool DecodeInto(TVideoFrame& entry);

    std::string path;
    std::unique_ptr<TVideoPlayer> player;
    bool openTried = false;
    std::atomic<bool> opened{false};
    // Frame size from the file; written before opened is set.
    int width = 0, height = 0;
    // Row pitch of the frames as published with the frame size.
    std::atomic<int> pitch{0};

    TLock lock;
    std::atomic<int> busy{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> ready{false};
    std::atomic<bool> closed{false};
    std::atomic<bool> more{true};
    std::atomic<int> frameBytes{0};

    std::unique_ptr<TVideoFrame[]> ring;
    int count = 0;
    // The layout the ring was allocated with (decoding side, before ready).
    int ringPitch = 0, ringRows = 0;
    size_t ringBytes = 0;
    int nextStamp = 0;

    std::mutex wakeMutex;
    std::condition_variable wake;
};
