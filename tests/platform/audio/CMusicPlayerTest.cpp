/*
 * Drives a music player on a hand-pulled mixer and checks what sounds when: back and music lists
 * taking turns, fades between back lists, spaced events, and loop sounds saved and restored.
 * TMusicRig writes a playlist description, builds the player and updates it on each 10 ms tick
 * after the mixer's notices are delivered, so time here is mixed audio, not wall time. The Set
 * calls choose what should play and Resume starts it. Hand-overs run as jobs in the fades of the
 * line or the player, so the tests advance the clock before they look at the result.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/CMusicPlayer.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/TRandom.h"
#include "tests/platform/audio/AudioRig.h"

namespace {

// Beside the usable lists this holds cases the reader must pass over: a second "theme" whose two
// tracks must not replace the first, a NOTE that is no track, a type "radio" outside the three
// kinds, and an element that is no PLAYLIST.
const char* kDescription = R"(<?xml version="1.0"?>
<PLAYLIST type="back" name="forest"><SOUND name="ambient"/></PLAYLIST>
<PLAYLIST type="back" name="cave" vol="0.5"><SOUND name="back"/><NOTE name="beep"/></PLAYLIST>
<PLAYLIST type="back" name="attic" vol=""><SOUND name="beep"/></PLAYLIST>
<PLAYLIST type="music" name="theme"><SOUND name="music"/></PLAYLIST>
<PLAYLIST type="music" name="theme"><SOUND name="beep"/><SOUND name="back"/></PLAYLIST>
<PLAYLIST type="events" name="birds"><SOUND name="sfx/event1"/><SOUND name="sfx/event2"/></PLAYLIST>
<PLAYLIST type="radio" name="odd"><SOUND name="beep"/></PLAYLIST>
<OTHER name="ignored"/>
)";

// Keeps the saved state in memory so that a test can inspect it or carry it to another rig.
// Strings and blocks are separate maps, so one key may stand in both.
struct TMemoryProfile : IMusicProfile {
    std::map<std::string, std::string> strings;
    std::map<std::string, std::vector<uint8_t>> blocks;
    void SetString(const std::string& key, const std::string& value) override { strings[key] = value; }
    bool GetBinary(const std::string& key, std::vector<uint8_t>& bytes) override
    {
        auto it = blocks.find(key);
        if (it == blocks.end())
            return false;
        bytes = it->second;
        return true;
    }
    void SetBinary(const std::string& key, const std::vector<uint8_t>& bytes) override { blocks[key] = bytes; }
};

// A rig whose frame tick also updates a music player read from kDescription.
struct TMusicRig : TAudioRig {
    TMusicRig(const char* description = kDescription)
    {
        // The file is written before the player is made, as no load call follows here. A null
        // description writes none, and the player ends up without lists.
        if (description)
            sandbox.Dir().Write("assets/music/main.xml", description);
        player = std::make_unique<CMusicPlayer>();
        player->line = std::make_unique<CMusicLine>(player.get());
        player->SetProfile(&profile);
        // The asset manager would update the player's map with every other map.
        onFrame = [this](float dt) {
            player->sounds.Update(dt);
            player->Update(dt);
        };
    }
    // Destroys the player while the mixer is still the audio device, which the base destructor
    // unsets afterwards.
    ~TMusicRig() { player.reset(); }

    // The list must exist, since the result of FindList is used without a check.
    TSoundInstance* Track(const char* type, const char* name, size_t i = 0)
    {
        return player->FindList(type, name)->Track(i);
    }

    TMemoryProfile profile;
    std::unique_ptr<CMusicPlayer> player;
};

} // namespace

TEST(CMusicPlayer, ReadsListsByTypeKeepingTheFirstDefinition)
{
    TMusicRig rig;
    CMusicPlayer& p = *rig.player;
    EXPECT_EQ(p.backLists.size(), 3u);
    EXPECT_EQ(p.musicLists.size(), 1u);
    EXPECT_EQ(p.eventLists.size(), 1u);
    EXPECT_EQ(p.FindList("music", "theme")->TrackCount(), 1u);
    EXPECT_EQ(p.FindList("music", "theme")->Track(0)->GetPath(), "assets/music.ogg");
    EXPECT_EQ(p.FindList("back", "cave")->TrackCount(), 1u);
    EXPECT_FLOAT_EQ(p.FindList("back", "cave")->GetBaseVolume(), 0.5f);
    EXPECT_FLOAT_EQ(p.FindList("back", "attic")->GetBaseVolume(), 1.0f);

    TSoundInstance* back = rig.Track("back", "forest");
    TSoundInstance* music = rig.Track("music", "theme");
    TSoundInstance* event = rig.Track("events", "birds", 1);
    // A back track loops on its own, a music track plays once so that its end can be acted on, and
    // an event track reports its end to its list.
    EXPECT_EQ(back->GetCategory(), kSoundEffect);
    EXPECT_TRUE(back->IsLooping());
    EXPECT_EQ(music->GetCategory(), kSoundMusic);
    EXPECT_FALSE(music->IsLooping());
    EXPECT_EQ(event->GetCategory(), kSoundEffect);
    EXPECT_EQ(event->GetEndListener(), p.FindList("events", "birds"));
    EXPECT_EQ(p.FindBackList("cave"), p.FindList("back", "cave"));
    EXPECT_EQ(p.FindBackList("theme"), nullptr);
}

TEST(CMusicPlayer, MissingDescriptionGivesNoListsButStillStoresTheMusicName)
{
    TMusicRig rig(nullptr);
    EXPECT_TRUE(rig.player->backLists.empty());
    rig.player->PlayMusic("theme");
    rig.player->SetBack("forest");
    rig.player->Resume();
    rig.Advance(100);
    EXPECT_EQ(rig.player->line->music, nullptr);
    EXPECT_EQ(rig.profile.strings["cur_music"], "theme");
}

// Traces one full turn: back plays alone for over 120 s, the music starts at the end of a back
// pass, and back restarts at once, ducked to 0.4 until the music ends.
TEST(CMusicPlayer, BackAndMusicTakeTurns)
{
    TMusicRig rig;
    CMusicPlayer& p = *rig.player;
    TSoundInstance* back = rig.Track("back", "forest");  // 1.7 s, loops for two minutes or more
    TSoundInstance* music = rig.Track("music", "theme"); // 1 s
    p.SetBack("forest");
    p.PlayMusic("theme");
    EXPECT_FALSE(back->IsPlaying());  // stored, not started
    EXPECT_EQ(rig.profile.strings["cur_music"], "theme");
    p.Resume();
    EXPECT_TRUE(back->IsPlaying());
    EXPECT_FALSE(music->IsPlaying());
    rig.Advance(250);
    // Half volume after 250 ms fits a linear fade-in of 500 ms; the 600 ms waits below outlast
    // such a fade.
    EXPECT_NEAR(rig.DeviceVolume(*back), 0.5f, 0.05f);  // fading in from silence

    // 71 passes of 1.7 s: the first pass end more than 120 s after the start.
    int restart = rig.AdvanceUntil([&] { return music->IsPlaying(); }, 130000) + 250;
    EXPECT_NEAR(restart, 120700, 20);
    EXPECT_TRUE(back->IsPlaying());
    EXPECT_NEAR(rig.Position(*back), 0.0, 0.02);  // restarted at once
    rig.Advance(600);
    EXPECT_NEAR(rig.DeviceVolume(*back), 0.4f, 0.001f);  // ducked while the music plays
    EXPECT_FLOAT_EQ(p.line->back->GetVolume(), 0.4f);

    // The 600 ms already advanced since the restart are added back, so the result is the music's
    // whole 1 s length, not the 400 ms left of it.
    int musicLength = rig.AdvanceUntil([&] { return !music->IsPlaying(); }, 5000) + 600;
    EXPECT_NEAR(musicLength, 1000, 20);
    rig.Advance(600);
    EXPECT_NEAR(rig.DeviceVolume(*back), 1.0f, 0.001f);
    EXPECT_TRUE(back->IsPlaying());

    // The music comes back at the first back pass end more than 120 s after the restart.
    int again = rig.AdvanceUntil([&] { return music->IsPlaying(); }, 130000) + musicLength + 600;
    EXPECT_NEAR(again, 120700, 40);
}

TEST(CMusicPlayer, MusicWithoutBackRepeatsItsFirstTrack)
{
    TMusicRig rig;
    TSoundInstance* music = rig.Track("music", "theme");
    rig.player->PlayMusic("theme");
    rig.player->Resume();
    // A 1 s track advanced by 2500 ms is halfway through its third pass.
    rig.Advance(2500);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_NEAR(rig.Position(*music), 0.5, 0.03);
}

TEST(CMusicPlayer, BackHandOverFadesOutAndRetargetsWithinTheFade)
{
    TMusicRig rig;
    CMusicPlayer& p = *rig.player;
    TSoundInstance* forest = rig.Track("back", "forest");
    TSoundInstance* cave = rig.Track("back", "cave");
    TSoundInstance* attic = rig.Track("back", "attic");
    p.SetBack("forest");
    p.Resume();
    p.FindList("back", "forest")->AddLoopSound("sfx/event2", true, false);
    TSoundInstance* loop = p.FindList("back", "forest")->Loop(0);
    rig.Advance(1000);
    p.line->back->SetVolume(0.4f, 0.0f);  // as when ducked

    p.SetBack("cave");
    ASSERT_EQ(p.line->fades.size(), 1u);
    rig.Advance(200);
    // 200 ms into a 500 ms fade leaves 60 percent: 0.4 × 0.6 = 0.24 for the ducked list, and 1.0 ×
    // 0.6 = 0.6 for its loop sound, which the ducking does not touch.
    EXPECT_NEAR(rig.DeviceVolume(*forest), 0.24f, 0.05f);
    EXPECT_NEAR(rig.DeviceVolume(*loop), 0.6f, 0.05f);
    p.SetBack("attic");  // within the fade: the same job, new target
    EXPECT_EQ(p.line->fades.size(), 1u);
    rig.Advance(400);

    // 600 ms after the first request the fade is over and the last target has taken its place. The
    // cave list, named in between, never started, as its position of 0 shows.
    EXPECT_EQ(p.line->back, p.FindList("back", "attic"));
    EXPECT_FALSE(forest->IsPlaying());
    EXPECT_TRUE(loop->IsPaused());
    EXPECT_FALSE(cave->IsPlaying());
    EXPECT_EQ(rig.Position(*cave), 0.0);
    EXPECT_TRUE(attic->IsPlaying());
    EXPECT_FLOAT_EQ(p.line->back->GetVolume(), 0.4f);  // the ducked volume carries over
    EXPECT_EQ(p.line->back->GetCycleListener(), p.line.get());
    rig.Advance(100);
    EXPECT_TRUE(p.line->fades.empty());
}

TEST(CMusicPlayer, RequestAfterAHandOverFinishedIsNotLost)
{
    TMusicRig rig;
    CMusicPlayer& p = *rig.player;
    p.SetBack("forest");
    p.Resume();
    rig.Advance(100);
    p.SetBack("cave");
    // Stop at the frame where the job has finished but is not yet deleted.
    rig.AdvanceUntil([&] { return !p.line->fades.empty() && p.line->fades[0]->finished; }, 2000);
    ASSERT_EQ(p.line->back, p.FindList("back", "cave"));
    // The finished job can no longer carry a new target, so this request needs a hand-over of its
    // own; retargeting the old job would drop it.
    p.SetBack("attic");
    rig.Advance(700);
    EXPECT_EQ(p.line->back, p.FindList("back", "attic"));
    EXPECT_TRUE(rig.Track("back", "attic")->IsPlaying());
    EXPECT_FALSE(rig.Track("back", "cave")->IsPlaying());
}

TEST(CMusicPlayer, EventsPlayInFileOrderTenToThirtySecondsApart)
{
    TMusicRig rig;
    // A fixed seed makes the random gaps repeatable. The list is built after it, so whatever it
    // draws comes from the seeded sequence.
    EngineSrand(7);
    rig.player->eventLists.clear();
    rig.player->eventLists["birds"] = std::make_unique<CEventPlayList>(rig.player.get(), "birds", 1.0f);
    IPlayList* birds = rig.player->eventLists["birds"].get();
    birds->AddTrack("sfx/event1", false, 0);
    birds->AddTrack("sfx/event2", false, 0);
    TSoundInstance* tracks[] = {birds->Track(0), birds->Track(1)};
    struct TStart {
        int track;
        int at;
    };
    std::vector<TStart> starts;
    bool was[2] = {false, false};
    // Replaces the rig's frame work, so it has to repeat the two updates before it records each
    // change from silent to playing.
    rig.onFrame = [&](float dt) {
        rig.player->sounds.Update(dt);
        rig.player->Update(dt);
        for (int i = 0; i < 2; ++i) {
            if (tracks[i]->IsPlaying() && !was[i])
                starts.push_back({i, rig.Now()});
            was[i] = tracks[i]->IsPlaying();
        }
    };
    rig.Advance(5000);  // not current yet: its clock does not run
    int current = rig.Now();
    rig.player->SetEvents("birds");
    // Even at the longest gaps four starts fit: 30 s, then 30.5, 31 and 30.5 s more come to 122 s.
    rig.Advance(150000);
    ASSERT_GE(starts.size(), 4u);
    EXPECT_GE(starts[0].at - current, 10000);
    EXPECT_LT(starts[0].at - current, 30020);
    for (size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(starts[i].track, static_cast<int>(i % 2));
        if (i == 0)
            continue;
        // Starts are compared, so a gap holds the earlier track's length plus the pause of 10 to
        // 30 s. After event1 it lies between 10480 and 30520 ms, with 20 ms allowed for ticks.
        int gap = starts[i].at - starts[i - 1].at;
        int length = starts[i - 1].track == 0 ? 500 : 1000;
        EXPECT_GE(gap, length + 10000 - 20);
        EXPECT_LT(gap, length + 30000 + 20);
    }
}

TEST(CMusicPlayer, LoopSoundsAreSavedByListNameAndRestoredInOrder)
{
    std::vector<uint8_t> saved;
    {
        TMusicRig rig;
        CMusicPlayer& p = *rig.player;
        IPlayList* cave = p.FindList("back", "cave");
        IPlayList* attic = p.FindList("back", "attic");
        cave->AddLoopSound("sfx/event2", false, false);
        cave->AddLoopSound("beep", false, false);
        cave->AddLoopSound("sfx/event2", true, false);  // attached already: nothing
        attic->AddLoopSound("music", false, true);
        cave->StopLoopSound("absent");
        EXPECT_EQ(cave->LoopCount(), 2u);
        EXPECT_EQ(cave->Loop(0)->GetCategory(), kSoundMusic);
        EXPECT_FALSE(cave->Loop(0)->IsPlaying());
        p.SaveLoopSounds();
        saved = rig.profile.blocks["music"];
    }
    TXmlNode root;
    root.Attach(saved.data(), static_cast<uint32_t>(saved.size()));
    EXPECT_EQ(root.GetName(), "MUSIC");
    std::vector<std::string> seen;
    TXmlNode* loop = nullptr;
    while (root.NextChild(&loop)) {
        seen.push_back(loop->GetName() + ":" + loop->GetAttribute("name"));
        TXmlNode* sound = nullptr;
        while (loop->NextChild(&sound))
            seen.push_back(sound->GetName() + ":" + sound->GetAttribute("name"));
    }
    // Lists come out by name, so attic precedes cave although cave was filled first, while sounds
    // keep the order they were added in. Names drop the assets/ prefix and keep the extension.
    EXPECT_EQ(seen, (std::vector<std::string>{"LOOP:attic", "SOUND:music.ogg", "LOOP:cave", "SOUND:sfx/event2.ogg",
                                              "SOUND:beep.ogg"}));

    TMusicRig rig;
    rig.profile.blocks["music"] = saved;
    rig.player->LoadLoopSounds();
    IPlayList* cave = rig.player->FindList("back", "cave");
    ASSERT_EQ(cave->LoopCount(), 2u);
    EXPECT_EQ(cave->Loop(0)->GetPath(), "assets/sfx/event2.ogg");
    EXPECT_EQ(cave->Loop(1)->GetPath(), "assets/beep.ogg");
    EXPECT_FALSE(cave->Loop(0)->IsPlaying());
    rig.player->SetBack("cave");
    rig.player->Resume();  // loop sounds start with their list
    rig.Advance(3000);
    EXPECT_TRUE(cave->Loop(0)->IsPlaying());
    EXPECT_TRUE(cave->Loop(1)->IsPlaying());
    // Full volume although the cave list has a base volume of 0.5: that setting does not reach its
    // loop sounds.
    EXPECT_FLOAT_EQ(rig.DeviceVolume(*cave->Loop(1)), 1.0f);

    // The sound leaves its list at once and a job of the player's own fades it out, so the count
    // drops before the fade ends.
    cave->StopLoopSound("beep.ogg");
    EXPECT_EQ(cave->LoopCount(), 1u);
    ASSERT_EQ(rig.player->fades.size(), 1u);
    rig.Advance(700);
    EXPECT_TRUE(rig.player->fades.empty());

    TMusicRig empty;
    empty.player->SaveLoopSounds();
    TXmlNode bare;
    bare.Attach(empty.profile.blocks["music"].data(), static_cast<uint32_t>(empty.profile.blocks["music"].size()));
    EXPECT_EQ(bare.GetName(), "MUSIC");
    TXmlNode* child = nullptr;
    EXPECT_FALSE(bare.NextChild(&child));
}

TEST(CMusicPlayer, ResumeWaitsForEveryHandOver)
{
    TMusicRig rig;
    CMusicPlayer& p = *rig.player;
    p.SetBack("forest");
    p.SetEvents("birds");
    p.Resume();
    rig.Advance(300);
    // Counted from the first Resume, StopAll comes at 300 ms and its 500 ms fades end near 800,
    // while the loop sound's fade runs from 600 to about 1100. The checks at 900 and 1200 ms thus
    // fall before and after the end of the last job.
    p.StopAll();
    EXPECT_TRUE(p.IsStopped());
    EXPECT_FALSE(p.line->IsPlaying());
    EXPECT_EQ(p.line->fades.size(), 1u);
    EXPECT_EQ(p.fades.size(), 1u);
    p.SetBack("cave");  // retargets the line's pending hand-over
    rig.Advance(300);
    // A loop sound's fade-out: a job of the player's own, running 300 ms longer.
    p.FindList("back", "attic")->AddLoopSound("beep", true, false);
    p.FindList("back", "attic")->StopLoopSound("beep");
    p.Resume();
    EXPECT_TRUE(p.IsResumePending());
    rig.Advance(300);  // the line's job is gone, the player's runs
    EXPECT_TRUE(p.line->fades.empty());
    EXPECT_TRUE(p.IsResumePending());
    EXPECT_FALSE(p.line->IsPlaying());
    rig.Advance(300);
    EXPECT_FALSE(p.IsResumePending());
    EXPECT_TRUE(p.line->IsPlaying());
    // StopAll dropped the event list and Resume does not bring it back. A back list plays again
    // because SetBack named one in between.
    EXPECT_EQ(p.events, nullptr);
    EXPECT_EQ(p.line->back, p.FindList("back", "cave"));
    EXPECT_TRUE(rig.Track("back", "cave")->IsPlaying());
    EXPECT_FALSE(rig.Track("back", "forest")->IsPlaying());
}

TEST(CMusicPlayer, PlayMusicWithUnknownNameKeepsTheMusic)
{
    TMusicRig rig;
    rig.player->PlayMusic("theme");
    rig.player->PlayMusic("nothing");
    // The failed lookup changes the stored name but not the list in use.
    EXPECT_EQ(rig.player->line->music, rig.player->FindList("music", "theme"));
    EXPECT_EQ(rig.profile.strings["cur_music"], "nothing");
    rig.player->PlayMusic("");
    rig.Advance(600);  // after the hand-over's fade
    EXPECT_EQ(rig.player->line->music, nullptr);
}
