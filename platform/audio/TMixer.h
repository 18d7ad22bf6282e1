#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <pthread.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/IAudioDevice.h"

class TOggSource;

// A mutex that lends a waiter's priority to its holder (priority inheritance):
// the real-time audio thread never waits behind an ordinary thread that was
// preempted while holding it.
class TPiMutex {
public:
    TPiMutex()
    {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
        pthread_mutex_init(&handle, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    ~TPiMutex() { pthread_mutex_destroy(&handle); }
    TPiMutex(const TPiMutex&) = delete;
    TPiMutex& operator=(const TPiMutex&) = delete;
    void lock() { pthread_mutex_lock(&handle); }
    void unlock() { pthread_mutex_unlock(&handle); }
    bool try_lock() { return pthread_mutex_trylock(&handle) == 0; }

private:
    pthread_mutex_t handle;
};

// Our own mixer: every stream's file is decoded ahead into a ring of stereo
// float frames at the output rate, and Mix adds those frames, with their
// volumes, into the output. Mix is the only producer of sound and of time:
// slides and end notices advance with the frames mixed. The SDL device calls
// Mix from its audio thread; a test calls it directly as a virtual clock, with
// no device at all. End notices are only queued by Mix; DeliverNotices runs
// them on the main thread.
//
// Decoding: with StartDecodeAhead a worker thread of the mixer decodes, seeks
// and rewinds every stream outside the audio thread and outside the mixer's
// lock, keeping each ring some 280 ms ahead; CreateStream decodes a new
// stream's first 90 ms itself, and a restart is told done only with as much
// decoded. Mix then only copies what is buffered, and a stream that
// ran dry is silent for the missing part of the block (counted in Underruns),
// never waited for. Without the worker (a mixer pulled by hand) Mix decodes
// on demand itself, so a test hears exactly the frames it asks for.
//
// Locking: the mixer's lock covers the stream list, each stream's playing
// state, loop flag, volume and end procedure, the notice queue and the clock,
// and is held only for short bookkeeping, never while a file is read. Each
// stream's decoder has a lock of its own, taken by whoever decodes; Mix never
// waits for it. So a volume query never waits for a decode, and a seek never
// delays the audio.
class TMixer : public IAudioDevice {
public:
    explicit TMixer(int outputRate = 44100);
    ~TMixer() override;

    // Without an output the mixer is pulled by hand: starting only sets the rate.
    bool Start(int frequency) override;
    void Pause() override {}
    void Resume() override {}
    void Free() override {}

    TAudioStream CreateStream(const std::string& path) override;
    void FreeStream(TAudioStream stream) override;
    void PlayStream(TAudioStream stream, bool restart) override;
    void StopStream(TAudioStream stream) override;
    void PauseStream(TAudioStream stream) override;
    void SetStreamLoop(TAudioStream stream, bool loop) override;
    void SlideVolume(TAudioStream stream, float volume, int ms) override;
    bool IsSliding(TAudioStream stream) override;
    float GetVolume(TAudioStream stream) override;
    int64_t GetLengthBytes(TAudioStream stream) override;
    int64_t GetPositionBytes(TAudioStream stream) override;
    double BytesToSeconds(TAudioStream stream, int64_t bytes) override;
    int64_t SecondsToBytes(TAudioStream stream, double seconds) override;
    void SetEndProc(TAudioStream stream, TAudioEndProc proc, void* user) override;
    size_t DeliverNotices() override;

    // Mixes the next frames (interleaved stereo floats, overwritten, not
    // clipped). One thread at a time: the device's audio thread, or a test.
    void Mix(float* out, int frames);
    int OutputRate() const { return rate; }
    // Frames mixed since the mixer was made: the device's clock.
    int64_t MixedFrames() const;
    bool IsPlaying(TAudioStream stream);
    int StreamCount();

    // Starts the decode-ahead worker (once; the device does it when its output
    // opens). From then on Mix never decodes.
    void StartDecodeAhead();
    // Decodes every stream ahead as far as its ring goes, on the calling
    // thread, as the worker does; from then on Mix no longer decodes. For
    // tests that play the worker's part at chosen moments.
    void DecodeAheadNow();
    // One round of the worker's on the calling thread: a piece of every stream,
    // or a restart's seek with its first blocks; from then on Mix no longer
    // decodes. For tests that hold the worker back between two rounds.
    void DecodeAheadOnce();
    // Frames decoded ahead and not yet mixed (0 while a restart is pending).
    int64_t BufferedFrames(TAudioStream stream);
    // Times a playing stream ran dry before the end of a block.
    int64_t Underruns() const { return underruns.load(std::memory_order_relaxed); }
    // Times a block found the mixer's lock still held after a short spin and
    // waited for it in the kernel, where a stall of the holder's processor
    // becomes the block's.
    int64_t LockWaits() const { return lockWaits.load(std::memory_order_relaxed); }

private:
    struct TStream;
    struct TNotice {
        TAudioStream stream;
        TAudioEndProc proc;
        void* user;
    };
    // A playing stream as Mix found it at the start of a block.
    struct TJob {
        TAudioStream handle;
        TStream* stream;
        bool loop;
        float volume, target, slideStep;
        int64_t slideLeft;
        unsigned stateVersion, procVersion, seekAsked;
        bool ended;
    };
    struct TBlockNotice {
        int offset;
        size_t job;
    };

    TStream* Find(TAudioStream stream);
    // Adds one job's buffered frames; its ends and wraps go into `block`.
    void MixJob(TJob& job, size_t index, float* out, int frames);
    // Mix, once it sees a restart done: reads on from the decoder's new frames.
    static void SkipRestarted(TStream& s, unsigned done);
    // False once the worker (or a test by hand) decodes ahead.
    bool MixDecodes() const;
    // Mix without the worker: decodes the stream's next piece itself.
    bool DecodeInline(TStream& s);
    // Seeks when asked and decodes the next piece into the stream's ring, under
    // its decoder lock; false when there was nothing to do.
    static bool Decode(TStream& s, std::vector<float>& pcm, std::vector<int>& wrapOffsets);
    static bool DecodePiece(TStream& s, std::vector<float>& pcm, std::vector<int>& wrapOffsets);
    // One piece of every stream; false when none needed any work.
    bool DecodeRound(std::vector<float>& pcm, std::vector<int>& wrapOffsets, std::vector<TStream*>& work);
    void DecodeAhead();
    void StopDecodeAhead();
    void WakeWorker();
    void FinishBlock(int frames);
    // Mix's hold of the mixer's lock, counted in LockWaits when it must wait.
    std::unique_lock<TPiMutex> LockForBlock();
    // Deletes the freed streams that no block uses any more (main thread).
    void DeleteRetired();
    static void AdvanceSlide(TStream& s, int frames);

    mutable TPiMutex mutex;  // the stream list, their states, the notices, the clock
    int rate;
    int64_t mixed = 0;
    TAudioStream nextHandle = 1;
    std::map<TAudioStream, std::unique_ptr<TStream>> streams;
    // Freed while a block was decoding them: deleted once it is done.
    std::vector<std::unique_ptr<TStream>> retired;
    // A vector kept at its capacity: a deque would allocate its blocks on the
    // audio thread and free them on the main thread.
    std::vector<TNotice> notices;
    // The decode-ahead worker and its wake-ups.
    std::thread worker;
    std::atomic<bool> workerRunning{false};
    std::atomic<bool> aheadByHand{false};
    std::atomic<bool> quit{false};
    std::atomic<bool> wake{false};
    std::mutex workerMutex;
    std::condition_variable wakeWorker;
    std::atomic<int64_t> underruns{0};
    std::atomic<int64_t> lockWaits{0};
    // Only Mix touches these (its decoding without the worker, its notices).
    std::vector<float> scratch;
    std::vector<int> wraps;
    std::vector<TJob> jobs;
    std::vector<TBlockNotice> block;
};
