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

    // Mixes the next frames (interleaved stereo floats, overwritten, not clipped).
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

    TStream* Find(TAudioStream stream);
    void MixStream(TStream& s, float* out, int frames);
    static void AdvanceSlide(TStream& s, int frames);

    mutable std::mutex mutex;  // streams, notices and the clock; Mix holds it for a whole block
    int rate;
    int64_t mixed = 0;
    TAudioStream nextHandle = 1;
    std::map<TAudioStream, std::unique_ptr<TStream>> streams;
    std::deque<TNotice> notices;
    std::vector<float> scratch;
    std::vector<int> wraps;
};
