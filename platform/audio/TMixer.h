#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/IAudioDevice.h"

class TOggSource;

// Our own mixer: every stream decodes its file as it plays and is added, with
// its volume, into stereo float frames at the output rate. Mix is the only
// producer of sound and of time: slides and end notices advance with the frames
// mixed. The SDL device calls Mix from its audio thread; a test calls it
// directly as a virtual clock, with no device at all. End notices are only
// queued by Mix; DeliverNotices runs them on the main thread.
//
// Locking: the mixer's lock covers the stream list, each stream's playing
// state, loop flag, volume and end procedure, the notice queue and the clock,
// and is held only for short bookkeeping, never while a file is read. Each
// stream's decoder has a lock of its own: Mix decodes outside the mixer's lock
// under it, and a restart seeks under it on the calling thread; Mix never waits
// for that lock but leaves a stream being sought silent for one block. So a
// volume query never waits for a decode, and a seek never delays the audio.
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
    void DeliverNotices() override;

    // Mixes the next frames (interleaved stereo floats, overwritten, not
    // clipped). One thread at a time: the device's audio thread, or a test.
    void Mix(float* out, int frames);
    int OutputRate() const { return rate; }
    // Frames mixed since the mixer was made: the device's clock.
    int64_t MixedFrames() const;
    bool IsPlaying(TAudioStream stream);
    int StreamCount();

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
        unsigned stateVersion, procVersion;
        bool ended;
    };
    struct TBlockNotice {
        int offset;
        size_t job;
    };

    TStream* Find(TAudioStream stream);
    // Decodes and adds one job's frames; its ends and wraps go into `block`.
    void MixJob(TJob& job, size_t index, float* out, int frames);
    void FinishBlock(int frames);
    // Deletes the freed streams that no block uses any more (main thread).
    void DeleteRetired();
    static void AdvanceSlide(TStream& s, int frames);

    mutable std::mutex mutex;  // the stream list, their states, the notices, the clock
    int rate;
    int64_t mixed = 0;
    TAudioStream nextHandle = 1;
    std::map<TAudioStream, std::unique_ptr<TStream>> streams;
    // Freed while a block was decoding them: deleted once it is done.
    std::vector<std::unique_ptr<TStream>> retired;
    std::deque<TNotice> notices;
    // Only Mix touches these.
    std::vector<float> scratch;
    std::vector<int> wraps;
    std::vector<TJob> jobs;
    std::vector<TBlockNotice> block;
};
