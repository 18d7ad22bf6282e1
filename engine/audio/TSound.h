#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "engine/assets/TAsset.h"
#include "engine/audio/IAudioDevice.h"
#include "engine/data/SSoundLevels.h"
#include "engine/util/TSafePointer.h"

class ICallBack;
class TSoundInstance;

// One OGG file shared by name through an asset map. It owns no stream: every
// playback is a TSoundInstance of its own, which its holder deletes.
class TSound : public TAsset {
    QM_CLASS(TSound, TAsset)
public:
    TSound() = default;

    // Per frame: refreshes the volume of playing instances and keeps the idle flag.
    void Update(float dt) override;
    // Records the path; never fails, even for a file that does not exist.
    bool Open(const std::string& path) override;
    void Load() override {}
    void Unload() override {}

    // The live instances of this sound (not owned).
    std::map<TSoundInstance*, TSoundInstance*> instances;
};

enum ESoundCategory { kSoundMusic = 0, kSoundEffect = 1 };

// One playback of a sound: a device stream of the file, created stopped and
// silent. Its weak pointer nulls when the sound dies; the stream lives on.
// Main thread only: end notices reach it through DeliverAudioNotices.
class TSoundInstance : public TSafePointer<TSound*> {
public:
    explicit TSoundInstance(TSound* sound);
    ~TSoundInstance() override;
    TSoundInstance(const TSoundInstance&) = delete;
    TSoundInstance& operator=(const TSoundInstance&) = delete;

    // No effect while playing; otherwise starts, from the beginning unless this is the first play.
    void Play();
    void Stop();
    void Pause();
    // Continues where Pause left it.
    void Resume();
    // Ignored while a FadeTo slide runs.
    void SetVolume(float v);
    // Slides to v over the time; volume takes v once the slide is seen to end.
    void FadeTo(float seconds, float v);
    void RefreshVolume();
    // Loops the file; limitMs > 0 ends it at the first end of a pass that comes
    // more than limitMs after the start. No effect when already looping.
    void SetLoop(uint32_t limitMs);
    bool IsLoopExpired() const;
    // Receives OnEvent(this) when the sound ends; null for none.
    void SetEndListener(ICallBack* listener);
    void NotifyEnd();

    void SetCategory(int c) { category = c; }
    int GetCategory() const { return category; }
    bool IsPlaying() const { return state == kPlaying; }
    bool IsPaused() const { return state == kPaused; }
    bool IsLooping() const { return looping; }
    bool IsSliding() const { return sliding; }
    float GetVolume() const { return volume; }
    double GetLength() const { return length; }
    const std::string& GetPath() const { return path; }
    TAudioStream GetStream() const { return stream; }
    ICallBack* GetEndListener() const { return listener; }
    // The volume v reaches the device with: the levels of the current player applied.
    float EffectiveVolume(float v) const;

    enum EState { kStopped = 0, kPlaying = 1, kPaused = 2 };

private:
    static void EndProc(void* user);
    // An end (or a wrap of a loop) heard by the device, delivered on the main thread.
    void OnStreamEnd();
    void ApplyVolume() { SetVolume(volume); }
    // Drops end notices heard before the holder took control again.
    void ForgetPendingEnds();

    IAudioDevice* device;
    TAudioStream stream = 0;
    ICallBack* listener = nullptr;
    bool looping = false;
    uint32_t loopLimit = 0;
    uint32_t startTime = 0;
    double length = 0.0;
    float volume = 1.0f;
    int state = kStopped;
    int category = kSoundEffect;
    bool firstPlay = true;
    bool sliding = false;
    float slideTarget = -1.0f;
    std::string path;
};
