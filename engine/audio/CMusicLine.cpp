/*
 * Swaps background playlists by timed jobs: a job fades the old list out, then puts the new one
 * into the slot and starts it. HandOver creates or retargets jobs, UpdateFadeJobs advances them,
 * and the line's OnEvent alternates back and music as their tracks end. Until its job finishes, a
 * slot still holds the old list. Jobs write through the slot's address, so the slot must outlive
 * them.
 */
#include "engine/audio/CMusicLine.h"

#include "engine/audio/CMusicPlayer.h"
#include "engine/audio/TSound.h"

namespace {
constexpr float kHandOverSeconds = 0.5f;
constexpr float kDuckedVolume = 0.4f;
} // namespace

void IFadeMusic::Update(float dt)
{
    elapsed += dt;
    // The comparison is strict: with a duration of 0.5 and steps of 0.25, the third update
    // finishes the job, not the second. The flag is set before Finish, so a search made during
    // Finish no longer finds this job.
    if (!finished && elapsed > duration) {
        finished = true;
        Finish();
    }
}

// The old list's cycle listener is read before FadeOut replaces it with this job; Finish passes it
// on to the new list.
CFadeMusic::CFadeMusic(IPlayList** slot, IPlayList* newList, float duration)
    : IFadeMusic(duration), slot(slot), newList(newList), savedListener((*slot)->GetCycleListener())
{
    (*slot)->FadeOut(this);
}

void CFadeMusic::Finish()
{
    IPlayList* old = *slot;
    if (old) {
        if (TSoundInstance* track = old->CurrentTrack()) {
            // Since FadeOut this job is the track's end listener, and it will soon be deleted.
            track->SetEndListener(nullptr);
            track->Stop();
        }
        // Paused rather than stopped, so that a later Start of the list can resume them.
        old->PauseLoops();
        // A ducked line stays ducked across the hand-over.
        if (newList)
            newList->SetVolume(old->GetVolume(), 0.0f);
    }
    *slot = newList;
    if (newList) {
        newList->SetCycleListener(savedListener);
        newList->Start();
    }
}

CFadeLoop::CFadeLoop(std::unique_ptr<TSoundInstance> sound, float duration)
    : IFadeMusic(duration), sound(std::move(sound))
{
}

CFadeLoop::~CFadeLoop() = default;

void CFadeLoop::Finish()
{
    sound->Stop();
    sound.reset();
}

void UpdateFadeJobs(TFadeJobs& jobs, float dt)
{
    // By index: a job's Finish may start lists, never add jobs, but stay safe if it does.
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (jobs[i]->finished) {
            jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(i));
            // The jobs behind miss this dt, so two that finish together are deleted on successive
            // frames.
            return;
        }
        jobs[i]->Update(dt);
    }
}

CFadeMusic* FindPendingHandOver(const TFadeJobs& jobs, const IPlayList* list)
{
    // A finished job waits only for deletion: retargeting it would lose the request.
    for (const auto& job : jobs) {
        auto* fade = SafeCast<CFadeMusic>(job.get());
        if (fade && !fade->finished && *fade->slot == list)
            return fade;
    }
    return nullptr;
}

CMusicLine::CMusicLine(CMusicPlayer* owner) : IPlayList(owner, "line", 1.0f) {}

void CMusicLine::HandOver(IPlayList*& slot, IPlayList* list)
{
    // The list is only placed here; Start, or the end of the other list's track, gets it playing.
    if (!slot) {
        slot = list;
        if (list) {
            list->SetVolume(1.0f, 0.0f);
            list->SetCycleListener(this);
        }
        return;
    }
    if (slot == list) {
        list->SetCycleListener(this);
        return;
    }
    // A running fade keeps its clock and only changes its target: if C is requested 0.3 s into a
    // change from A to B, C starts when that fade ends.
    if (CFadeMusic* pending = FindPendingHandOver(fades, slot))
        pending->newList = list;
    else
        fades.push_back(std::make_unique<CFadeMusic>(&slot, list, kHandOverSeconds));
}

void CMusicLine::SetBaseVolume(float b)
{
    if (back)
        back->SetBaseVolume(b);
    if (music)
        music->SetBaseVolume(b);
}

void CMusicLine::Stop()
{
    playing = false;
    SetBack(nullptr);
    SetMusic(nullptr);
}

void CMusicLine::Start()
{
    if (playing)
        return;
    playing = true;
    // Starting a list that is fading out would raise its volume again and take its track's end
    // notice away from the job.
    if (back && !FindPendingHandOver(fades, back))
        back->Start();
    else if (music)
        music->Start();
}

void CMusicLine::OnEvent(void* sender)
{
    if (!playing)
        return;
    auto* list = static_cast<IPlayList*>(sender);
    if (list == back) {
        // StartNow comes before SetVolume: the other way round it would jump to the ducked level
        // instead of sliding there.
        back->StartNow();
        if (music) {
            back->SetVolume(kDuckedVolume, kHandOverSeconds);
            if (!music->IsPlaying())
                music->Start();
        }
    } else if (list == music) {
        if (back) {
            back->SetVolume(1.0f, kHandOverSeconds);
            back->Start();
        } else {
            music->Start();
        }
    }
}
