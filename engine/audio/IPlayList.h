#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/util/ICallBack.h"

class CMusicPlayer;
class TSoundInstance;
class TXmlNode;

// A named list of tracks of the music player, with the loop sounds that
// scripts attach to it. Its tracks report their ends to it (OnEvent); it tells
// its cycle listener when it has finished a track. Owned by the player.
class IPlayList : public ICallBack {
public:
    IPlayList(CMusicPlayer* owner, const std::string& name, float baseVolume);
    ~IPlayList() override;
    IPlayList(const IPlayList&) = delete;
    IPlayList& operator=(const IPlayList&) = delete;

    // Starts with a 0.5 s fade-in.
    virtual void Start() = 0;
    // Starts at once.
    virtual void StartNow() = 0;
    // Fades the current track and the loop sounds out over 0.5 s; the track's
    // end then goes to listener, which also becomes the cycle listener.
    virtual void FadeOut(ICallBack* listener);
    // Per frame while the list is the player's events list.
    virtual void Update(float) {}

    // volume = v; the current track follows at once (fadeSeconds 0) or by a fade.
    void SetVolume(float v, float fadeSeconds);
    void SetBaseVolume(float b);
    TSoundInstance* CurrentTrack() const;
    void AddTrack(const std::string& soundName, bool musicCategory, uint32_t loopLimitMs);

    // Loop sounds: music-category, looping for ever at volume 1 whatever the
    // list's volume; a name already attached is not added twice.
    void AddLoopSound(const std::string& soundName, bool play, bool fadeIn);
    void StopLoopSound(const std::string& soundName);
    void PauseLoops();
    void ResumeLoops();
    bool HasLoopSounds() const { return !loops.empty(); }
    // One child "SOUND" per loop sound, "name" its path without "assets/".
    void SaveLoops(TXmlNode& element);

    bool IsPlaying() const { return playing; }
    const std::string& GetName() const { return name; }
    void SetCycleListener(ICallBack* listener) { cycleListener = listener; }
    ICallBack* GetCycleListener() const { return cycleListener; }
    float GetVolume() const { return volume; }
    float GetBaseVolume() const { return baseVolume; }
    size_t TrackCount() const { return tracks.size(); }
    TSoundInstance* Track(size_t i) const { return tracks[i].get(); }
    size_t LoopCount() const { return loops.size(); }
    TSoundInstance* Loop(size_t i) const { return loops[i].get(); }

protected:
    bool playing = false;
    std::vector<std::unique_ptr<TSoundInstance>> tracks;
    std::vector<std::unique_ptr<TSoundInstance>> loops;
    size_t cursor = 0;  // index in tracks; tracks.size() is the end position (no current track)
    CMusicPlayer* owner;
    ICallBack* cycleListener = nullptr;
    std::string name;
    float volume = 1.0f;
    float baseVolume;
};

// A "back" or "music" list: plays its tracks in turn, always from the first at a start.
class CPlayList : public IPlayList {
public:
    using IPlayList::IPlayList;
    void OnEvent(void* sender) override;
    void Start() override;
    void StartNow() override;
};

// An "events" list: while it is current, plays one track after another in
// file order, 10 to 30 s apart.
class CEventPlayList : public IPlayList {
public:
    CEventPlayList(CMusicPlayer* owner, const std::string& name, float baseVolume);
    void OnEvent(void*) override {}
    void Start() override { playing = true; }
    void StartNow() override {}
    void Update(float dt) override;

    float nextTime;  // seconds on the list's own clock
    float time = 0.0f;
};
