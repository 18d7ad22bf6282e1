#pragma once
#include <memory>
#include <vector>

#include "engine/audio/IPlayList.h"
#include "engine/util/TClassId.h"

// A job that waits out a fade and then finishes a hand-over. Owned by the
// line's or the player's list of jobs, which deletes it one frame after it finished.
class IFadeMusic : public ICallBack {
    QM_ROOT_CLASS(IFadeMusic)
public:
    explicit IFadeMusic(float duration) : duration(duration) {}
    // Track ends sent to a fading job change nothing.
    void OnEvent(void*) override {}
    // Finish runs once, at the first update with more than duration elapsed.
    void Update(float dt);
    virtual void Finish() = 0;

    float duration;
    float elapsed = 0.0f;
    bool finished = false;
};

// Replaces the list in one slot (the line's music or back, or the player's
// events) once the old list has faded out.
class CFadeMusic : public IFadeMusic {
    QM_CLASS(CFadeMusic, IFadeMusic)
public:
    // Starts the old list's fade-out at once; *slot must hold a list.
    CFadeMusic(IPlayList** slot, IPlayList* newList, float duration);
    void Finish() override;

    IPlayList** slot;
    IPlayList* newList;
    ICallBack* savedListener;
};

// Ends a loop sound once it has faded out.
class CFadeLoop : public IFadeMusic {
    QM_CLASS(CFadeLoop, IFadeMusic)
public:
    CFadeLoop(std::unique_ptr<TSoundInstance> sound, float duration);
    ~CFadeLoop() override;
    void Finish() override;

    std::unique_ptr<TSoundInstance> sound;
};

using TFadeJobs = std::vector<std::unique_ptr<IFadeMusic>>;

// Runs the jobs in order; the first finished one is deleted instead and the walk ends there.
void UpdateFadeJobs(TFadeJobs& jobs, float dt);
// The unfinished hand-over job whose slot holds the list, or null.
CFadeMusic* FindPendingHandOver(const TFadeJobs& jobs, const IPlayList* list);

// The one line of background sound: at most one back list and one music list,
// which take turns (the back track loops for two minutes or more, then
// restarts ducked while one music track plays). Owned by the music player.
class CMusicLine : public IPlayList {
public:
    explicit CMusicLine(CMusicPlayer* owner);
    // A list of the line finished a track.
    void OnEvent(void* sender) override;
    void Start() override;
    void StartNow() override {}

    void SetMusic(IPlayList* list) { HandOver(music, list); }
    void SetBack(IPlayList* list) { HandOver(back, list); }
    void SetBaseVolume(float b);
    void Stop();
    void UpdateFades(float dt) { UpdateFadeJobs(fades, dt); }
    bool HasFades() const { return !fades.empty(); }

    IPlayList* music = nullptr;
    IPlayList* back = nullptr;
    TFadeJobs fades;

private:
    void HandOver(IPlayList*& slot, IPlayList* list);
};
