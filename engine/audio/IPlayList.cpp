/*
 * Plays a list's tracks and keeps the looping sounds attached to it. A track reports its end to
 * the list, which moves its cursor and tells its cycle listener, and that listener decides what
 * starts next. An events list needs no listener, because its Update starts tracks by the list's
 * own clock. A track's level is the base volume times the list's volume; loops use neither.
 */
#include "engine/audio/IPlayList.h"

#include "engine/assets/TAssetMap.h"
#include "engine/audio/CMusicPlayer.h"
#include "engine/audio/TSound.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TRandom.h"

namespace {
constexpr float kFadeSeconds = 0.5f;
const char* const kAssetsPrefix = "assets/";

// Loop sounds are known by the path the asset map gives their name, so that a
// name with or without its ".ogg" finds the same sound.
bool IsSoundOf(const TSoundInstance& sound, const std::string& name)
{
    return sound.GetPath() == TAssetMap::SoundPath(name);
}

// 10 to just under 30 seconds, in steps of 2 ms.
float RandomEventGap() { return 10.0f + static_cast<float>(EngineRand() % 10000) * 20.0f / 10000.0f; }
} // namespace

IPlayList::IPlayList(CMusicPlayer* owner, const std::string& name, float baseVolume)
    : owner(owner), name(name), baseVolume(baseVolume)
{
}

IPlayList::~IPlayList() = default;

// Null at the end position, where AddTrack leaves the cursor, so a volume set before the first
// start is only stored and takes effect when a track starts.
TSoundInstance* IPlayList::CurrentTrack() const { return cursor < tracks.size() ? tracks[cursor].get() : nullptr; }

void IPlayList::SetVolume(float v, float fadeSeconds)
{
    volume = v;
    TSoundInstance* track = CurrentTrack();
    if (!track)
        return;
    // Exactly 0 jumps; other values slide. A base volume of 0.5 and v of 0.4 give the track 0.2.
    if (fadeSeconds == 0.0f)
        track->SetVolume(baseVolume * v);
    else
        track->FadeTo(fadeSeconds, baseVolume * v);
}

void IPlayList::SetBaseVolume(float b)
{
    baseVolume = b;
    SetVolume(volume, kFadeSeconds);
}

// Tracks are to be added before the list plays: each call moves the cursor to the end position,
// and a playing list would lose its current track. A sound that can't be had is left out, which
// makes the list shorter.
void IPlayList::AddTrack(const std::string& soundName, bool musicCategory, uint32_t loopLimitMs)
{
    std::unique_ptr<TSoundInstance> track(owner->sounds.GetSound(soundName));
    if (!track)
        return;
    if (musicCategory)
        track->SetCategory(kSoundMusic);
    track->SetEndListener(this);
    if (loopLimitMs != 0)
        track->SetLoop(loopLimitMs);
    tracks.push_back(std::move(track));
    // The cursor stays at the end position while nothing plays.
    cursor = tracks.size();
}

void IPlayList::FadeOut(ICallBack* listener)
{
    cycleListener = listener;
    if (TSoundInstance* track = CurrentTrack()) {
        track->SetEndListener(listener);
        track->FadeTo(kFadeSeconds, 0.0f);
    }
    for (auto& loop : loops)
        loop->FadeTo(kFadeSeconds, 0.0f);
    // Nothing is stopped here: the track runs on at falling volume until the hand-over job stops
    // it and pauses the loops.
    playing = false;
}

void IPlayList::AddLoopSound(const std::string& soundName, bool play, bool fadeIn)
{
    for (auto& loop : loops)
        if (IsSoundOf(*loop, soundName))
            return;
    std::unique_ptr<TSoundInstance> loop(owner->sounds.GetSound(soundName));
    if (!loop)
        return;
    loop->SetCategory(kSoundMusic);
    if (fadeIn)
        loop->FadeTo(kFadeSeconds, 1.0f);
    else
        loop->SetVolume(1.0f);
    // Here 0 means a loop without a time limit, whereas AddTrack takes 0 as no loop at all.
    loop->SetLoop(0);
    if (play)
        loop->Play();
    loops.push_back(std::move(loop));
}

void IPlayList::StopLoopSound(const std::string& soundName)
{
    for (auto it = loops.begin(); it != loops.end(); ++it) {
        if (!IsSoundOf(**it, soundName))
            continue;
        // Taken out before the erase, so that the sound lives on in the fade job. It no longer
        // counts as attached from here on, and a save made during the fade leaves it out.
        std::unique_ptr<TSoundInstance> loop = std::move(*it);
        loops.erase(it);
        loop->FadeTo(kFadeSeconds, 0.0f);
        owner->AddFade(std::make_unique<CFadeLoop>(std::move(loop), kFadeSeconds));
        return;
    }
}

void IPlayList::PauseLoops()
{
    for (auto& loop : loops)
        loop->Pause();
}

void IPlayList::ResumeLoops()
{
    // Undoes both parts of a hand-over: FadeOut slid the loops to 0 and PauseLoops held them.
    for (auto& loop : loops) {
        loop->Resume();
        loop->FadeTo(kFadeSeconds, 1.0f);
    }
}

void IPlayList::SaveLoops(TXmlNode& element)
{
    for (auto& loop : loops) {
        std::string path = loop->GetPath();
        ReplaceAll(path, kAssetsPrefix, "");
        if (TXmlNode* sound = element.AddChild("SOUND"))
            sound->AddAttribute("name", path);
    }
}

void CPlayList::Start()
{
    // Comes before the check for tracks, so a list with loop sounds alone still resumes them.
    ResumeLoops();
    if (tracks.empty())
        return;
    playing = true;
    cursor = 0;
    TSoundInstance* track = tracks[0].get();
    // From the track's current device volume: silence for a track never played.
    track->FadeTo(kFadeSeconds, baseVolume * volume);
    // An earlier hand-over pointed the track at its job and then cleared the listener, so it is
    // set again at each start.
    track->SetEndListener(this);
    track->Play();
}

void CPlayList::StartNow()
{
    if (tracks.empty())
        return;
    playing = true;
    cursor = 0;
    TSoundInstance* track = tracks[0].get();
    track->SetVolume(baseVolume * volume);
    track->SetEndListener(this);
    track->Play();
}

void CPlayList::OnEvent(void*)
{
    if (!playing)
        return;
    ++cursor;
    // In a list of one track the cursor goes from 0 to 1 and wraps to 0, and Stop ends the track's
    // looping.
    if (cursor >= tracks.size()) {
        cursor = 0;
        tracks[0]->Stop();
    }
    // Cleared before the call, because the listener may restart this very list from inside it;
    // clearing it afterwards would mark the restarted list as not playing.
    playing = false;
    if (cycleListener)
        cycleListener->OnEvent(this);
}

CEventPlayList::CEventPlayList(CMusicPlayer* owner, const std::string& name, float baseVolume)
    : IPlayList(owner, name, baseVolume)
{
    playing = true;
    nextTime = RandomEventGap();
}

void CEventPlayList::Update(float dt)
{
    if (tracks.empty())
        return;
    time += dt;
    if (nextTime > time)
        return;
    // The cursor begins at the end position, so the first event wraps to track 0: with three
    // tracks it runs 3, 0, 1, 2, 0.
    cursor = cursor + 1 >= tracks.size() ? 0 : cursor + 1;
    TSoundInstance* track = tracks[cursor].get();
    track->SetVolume(baseVolume * volume);
    track->SetEndListener(this);
    track->Play();
    // The gap counts from the track's end: a start at 12 with length 5 and gap 15 puts the next
    // one at 32.
    nextTime = time + static_cast<float>(track->GetLength()) + RandomEventGap();
}
