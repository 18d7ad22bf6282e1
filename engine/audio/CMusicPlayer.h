#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TAssetMap.h"
#include "engine/audio/CMusicLine.h"
#include "engine/audio/IPlayList.h"
#include "engine/util/ICallBack.h"

// The current player's section of the profile store, as far as the music
// player uses it; the profile store provides it (SetProfile). Without one
// nothing is stored or read.
class IMusicProfile {
public:
    virtual ~IMusicProfile() = default;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    // False when the section holds no block under the key.
    virtual bool GetBinary(const std::string& key, std::vector<uint8_t>& bytes) = 0;
    virtual void SetBinary(const std::string& key, const std::vector<uint8_t>& bytes) = 0;
};

// The game's background sound: the back, music and events lists of
// "music/main.xml", chosen by name while the game runs, played on one line
// with 0.5 s hand-overs, plus the loop sounds that scripts attach to back
// lists. One instance (MusicPlayer()); main thread only.
class CMusicPlayer : public ICallBack {
public:
    // Reads the lists of the description; no list plays yet. The line is made by CreateMusicPlayer.
    explicit CMusicPlayer(const std::string& description = "music/main.xml");
    ~CMusicPlayer() override;
    CMusicPlayer(const CMusicPlayer&) = delete;
    CMusicPlayer& operator=(const CMusicPlayer&) = delete;

    void OnEvent(void*) override {}

    // An existing music list goes on the line, "" takes the music off; an
    // unknown name changes nothing. A non-empty name is stored as "cur_music".
    void PlayMusic(const std::string& listName);
    void SetBack(const std::string& listName);
    // An existing events list becomes current at once; otherwise the current one fades out.
    void SetEvents(const std::string& listName);
    // Before videos and scene changes: everything fades out.
    void StopAll();
    // Starts the line again, or once the pending hand-overs are done.
    void Resume();
    void SetBaseVolume(float b);
    IPlayList* FindBackList(const std::string& listName) const;
    // The "music" block of the current player: loop sounds per back list.
    void LoadLoopSounds();
    void SaveLoopSounds();
    // Reports from scripts; nothing to do.
    void OnSoundEvent(const std::string&, const std::string&) {}
    // Once per frame, after the end notices of the frame were delivered.
    void Update(float dt);

    // The loop sounds' fade-out jobs join the player's own jobs.
    void AddFade(std::unique_ptr<IFadeMusic> job) { fades.push_back(std::move(job)); }
    void SetProfile(IMusicProfile* section) { profile = section; }
    IPlayList* FindList(const std::string& type, const std::string& listName) const;
    bool IsStopped() const { return stopped; }
    bool IsResumePending() const { return resumePending; }

    // Declared first: instances of the lists keep weak pointers into it.
    TAssetMap sounds;
    std::map<std::string, std::unique_ptr<IPlayList>> musicLists, backLists, eventLists;
    IPlayList* events = nullptr;
    std::unique_ptr<CMusicLine> line;
    TFadeJobs fades;

private:
    void ReadDescription(const std::string& description);

    bool stopped = false;
    bool resumePending = false;
    IMusicProfile* profile = nullptr;
};

// The process-wide player, or null.
CMusicPlayer* MusicPlayer();
// Creates the player from "music/main.xml", then its line.
void CreateMusicPlayer();
// Deletes the line, then the player.
void DestroyMusicPlayer();
