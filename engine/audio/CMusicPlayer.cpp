/*
 * Builds the back, music and events playlists from an XML description and switches between them by
 * name. The maps own the lists; the line, the fade jobs and the events slot only point to them.
 * PlayMusic and SetBack pass lists to the line, while SetEvents works on the player's own slot and
 * jobs. Update has to run every frame, since it advances both sets of jobs and carries out a
 * Resume that had to wait. Loop sounds are saved to and loaded from the profile separately.
 */
#include "engine/audio/CMusicPlayer.h"

#include "engine/audio/TSound.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/util/EventLog.h"
#include "engine/util/StringUtil.h"

namespace {

constexpr float kHandOverSeconds = 0.5f;
// A back track loops until the first end of a pass more than two minutes after its start.
constexpr uint32_t kBackLoopLimitMs = 120000;

CMusicPlayer* gMusicPlayer = nullptr;

} // namespace

CMusicPlayer* MusicPlayer() { return gMusicPlayer; }

void CreateMusicPlayer()
{
    gMusicPlayer = new CMusicPlayer();
    // The constructor makes no line, yet PlayMusic, StopAll, Update and others use it unchecked,
    // so a player needs this step before it is used.
    gMusicPlayer->line = std::make_unique<CMusicLine>(gMusicPlayer);
}

void DestroyMusicPlayer()
{
    if (!gMusicPlayer)
        return;
    // The global pointer stays set until the player is gone, so MusicPlayer() still answers during
    // the teardown.
    gMusicPlayer->line.reset();
    delete gMusicPlayer;
    gMusicPlayer = nullptr;
}

CMusicPlayer::CMusicPlayer(const std::string& description) { ReadDescription(description); }

CMusicPlayer::~CMusicPlayer()
{
    // Jobs and the line refer to lists: they go first.
    fades.clear();
    line.reset();
}

void CMusicPlayer::ReadDescription(const std::string& description)
{
    TXmlNode root;
    LoadXmlNode(description, root);
    TXmlNode* element = nullptr;
    while (root.NextChild(&element)) {
        if (!element->IsName("PLAYLIST"))
            continue;
        std::string type = element->GetAttribute("type");
        std::string listName = element->GetAttribute("name");
        float base = static_cast<float>(ReadNumberOr("music", listName, *element, "vol", kUnitRange, 1));
        std::map<std::string, std::unique_ptr<IPlayList>>* lists = nullptr;
        std::unique_ptr<IPlayList> list;
        if (type == "back" || type == "music") {
            lists = type == "back" ? &backLists : &musicLists;
            list = std::make_unique<CPlayList>(this, listName, base);
        } else if (type == "events") {
            lists = &eventLists;
            list = std::make_unique<CEventPlayList>(this, listName, base);
        }
        // An unknown type makes no list; a second definition of a name is ignored, sounds and all.
        if (!lists || lists->count(listName))
            continue;
        // The move passes on ownership but leaves the object where it is, so this pointer stays
        // valid while the tracks are added.
        IPlayList* kept = list.get();
        (*lists)[listName] = std::move(list);
        TXmlNode* sound = nullptr;
        while (element->NextChild(&sound)) {
            // Only music tracks get the music category, and only back tracks a loop limit; with 0
            // AddTrack sets no loop.
            if (sound->IsName("SOUND"))
                kept->AddTrack(sound->GetAttribute("name"), type == "music", type == "back" ? kBackLoopLimitMs : 0);
        }
    }
}

IPlayList* CMusicPlayer::FindList(const std::string& type, const std::string& listName) const
{
    // Any type other than "back" and "music" searches the events lists.
    const auto& lists = type == "back" ? backLists : type == "music" ? musicLists : eventLists;
    auto it = lists.find(listName);
    return it == lists.end() ? nullptr : it->second.get();
}

void CMusicPlayer::PlayMusic(const std::string& listName)
{
    if (IPlayList* list = FindList("music", listName))
        line->SetMusic(list);
    else if (listName.empty())
        line->SetMusic(nullptr);
    // Runs for unknown names too, while "" leaves the stored name as it was.
    if (!listName.empty() && profile)
        profile->SetString("cur_music", listName);
}

void CMusicPlayer::SetBack(const std::string& listName)
{
    if (IPlayList* list = FindList("back", listName))
        line->SetBack(list);
    else if (listName.empty())
        line->SetBack(nullptr);
}

void CMusicPlayer::SetEvents(const std::string& listName)
{
    if (IPlayList* list = FindList("events", listName)) {
        // At once: the previous list's sound, if any, plays to its end.
        events = list;
        list->Start();
        return;
    }
    // Reached for an unknown name as well as for "", unlike in PlayMusic, where an unknown name
    // leaves the current music alone.
    if (!events)
        return;
    if (CFadeMusic* pending = FindPendingHandOver(fades, events))
        pending->newList = nullptr;
    else
        fades.push_back(std::make_unique<CFadeMusic>(&events, nullptr, kHandOverSeconds));
}

void CMusicPlayer::StopAll()
{
    LogEvent("music", "stop all");
    line->Stop();
    SetEvents("");
    // Keeps Update from carrying out a pending resume until Resume clears the flag.
    stopped = true;
}

void CMusicPlayer::Resume()
{
    stopped = false;
    // While jobs remain, the slots may still hold lists that are about to be replaced, so the
    // start is left to Update.
    if (line->HasFades()) {
        resumePending = true;
        return;
    }
    resumePending = false;
    line->Start();
}

void CMusicPlayer::SetBaseVolume(float b)
{
    // Only the lists in the slots now are changed; a list put on later keeps its own base volume.
    line->SetBaseVolume(b);
    if (events)
        events->SetBaseVolume(b);
}

IPlayList* CMusicPlayer::FindBackList(const std::string& listName) const
{
    for (const auto& [key, list] : backLists)
        if (list->GetName() == listName)
            return list.get();
    return nullptr;
}

void CMusicPlayer::LoadLoopSounds()
{
    std::vector<uint8_t> block;
    if (!profile || !profile->GetBinary("music", block) || block.empty())
        return;
    TXmlNode root;
    root.Attach(block.data(), static_cast<uint32_t>(block.size()));
    TXmlNode* loop = nullptr;
    while (root.NextChild(&loop)) {
        if (!loop->IsName("LOOP"))
            continue;
        IPlayList* list = FindBackList(loop->GetAttribute("name"));
        if (!list)
            continue;
        TXmlNode* sound = nullptr;
        // Loading adds to the loops already attached and removes none. Both flags are false: the
        // sound is attached at volume 1 without being played here.
        while (loop->NextChild(&sound))
            if (sound->IsName("SOUND"))
                list->AddLoopSound(sound->GetAttribute("name"), false, false);
    }
}

void CMusicPlayer::SaveLoopSounds()
{
    TXmlNode root("MUSIC");
    // The map is ordered by name: the blocks come in ascending order of list names.
    for (const auto& [key, list] : backLists) {
        if (!list->HasLoopSounds())
            continue;
        if (TXmlNode* loop = root.AddChild("LOOP")) {
            loop->AddAttribute("name", list->GetName());
            list->SaveLoops(*loop);
        }
    }
    std::vector<uint8_t> image = root.GetImage();
    // Stored even when no list has loops, so that an earlier block can't bring removed loops back.
    if (profile)
        profile->SetBinary("music", image);
}

void CMusicPlayer::Update(float dt)
{
    // A finished job stays in its list for one more frame. If the line's last job finishes in
    // frame 1, frame 2 still sees it here and deletes it further down, and frame 3 starts the
    // line.
    if (resumePending && fades.empty() && !stopped) {
        resumePending = false;
        if (line->HasFades())
            resumePending = true;
        else
            line->Start();
    }
    if (events)
        events->Update(dt);
    line->UpdateFades(dt);
    UpdateFadeJobs(fades, dt);
}
