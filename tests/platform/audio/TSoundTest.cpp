/*
 * Plays sound instances on a rig whose time is moved on by Advance, and compares what they report
 * with the position and volume of the mixer streams beneath them. The asset map hands out
 * instances as raw pointers that the caller owns; instances of one file share a sound but have a
 * stream each. Ends and device volumes are read after an Advance.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/util/ICallBack.h"
#include "tests/platform/audio/AudioRig.h"

namespace {
// Notes the rig's time at each end. The rig must be set before the sound plays, since OnEvent
// reads through it.
struct TEndCounter : ICallBack {
    TAudioRig* rig = nullptr;
    std::vector<int> at;
    void OnEvent(void*) override { at.push_back(rig->Now()); }
};

// Every operation is accepted and nothing plays.
void CheckSilent(TAudioRig& rig, TSoundInstance* made)
{
    std::unique_ptr<TSoundInstance> s(made);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetStream(), 0u);
    EXPECT_LT(s->GetLength(), 0.0);
    TEndCounter ends;
    ends.rig = &rig;
    s->SetEndListener(&ends);
    s->FadeTo(0.5f, 1.0f);
    s->SetLoop(100);
    s->Play();
    s->Pause();
    s->Resume();
    s->SetVolume(0.5f);
    rig.Advance(1000);
    // With no stream no end arrives, so the instance goes on counting as playing and its listener
    // is not called.
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_TRUE(ends.at.empty());
    EXPECT_FLOAT_EQ(s->GetVolume(), 1.0f);  // the slide ended at once
    s->Stop();
    EXPECT_EQ(rig.mixer.StreamCount(), 0);
}
} // namespace

TEST(TSound, IsKindOfAssetAndSharedByItsInstances)
{
    TAudioRig rig;
    std::unique_ptr<TSoundInstance> a(rig.map.GetSound("beep"));
    // With or without its ending the name leads to the same file, so both instances share one
    // sound.
    std::unique_ptr<TSoundInstance> b(rig.map.GetSound("beep.ogg"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetRaw(), b->GetRaw());
    EXPECT_EQ(a->GetPath(), "assets/beep.ogg");
    EXPECT_TRUE(a->GetRaw()->IsKindOf(TAsset::ClassId()));
    EXPECT_EQ(a->GetRaw()->instances.size(), 2u);
    EXPECT_NE(a->GetStream(), b->GetStream());
    EXPECT_DOUBLE_EQ(a->GetLength(), 0.5);
    b.reset();
    EXPECT_EQ(a->GetRaw()->instances.size(), 1u);
    a.reset();
    // With its last instance gone, the sound is dropped by the map's next Update.
    rig.map.Update(0);
    EXPECT_EQ(rig.map.Count(), 0);
}

TEST(TSoundInstance, PlayRestartsOnlyFromStoppedOrPaused)
{
    TAudioRig rig;
    std::unique_ptr<TSoundInstance> s(rig.map.GetSound("music"));
    TEndCounter ends;
    ends.rig = &rig;
    s->SetEndListener(&ends);
    s->Play();
    rig.Advance(300);
    s->Play();  // already playing: nothing
    rig.Advance(100);
    EXPECT_NEAR(rig.Position(*s), 0.4, 0.001);

    s->Pause();
    rig.Advance(200);
    s->Resume();  // continues
    rig.Advance(100);
    EXPECT_NEAR(rig.Position(*s), 0.5, 0.001);

    s->Pause();
    s->Play();  // after a pause: from the start
    rig.Advance(100);
    EXPECT_NEAR(rig.Position(*s), 0.1, 0.001);

    // From 100 ms into the pass, 1000 more run past its end. The single event also shows that the
    // pauses and restarts above reported none.
    rig.Advance(1000);
    ASSERT_EQ(ends.at.size(), 1u);
    EXPECT_FALSE(s->IsPlaying());
    s->Play();  // after the end: from the start
    rig.Advance(200);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(rig.Position(*s), 0.2, 0.001);
}

TEST(TSoundInstance, EndStopsTheInstanceEvenWithoutListener)
{
    TAudioRig rig;
    std::unique_ptr<TSoundInstance> s(rig.map.GetSound("beep"));
    s->Play();
    rig.Advance(600);
    EXPECT_FALSE(s->IsPlaying());
    // Play restarts only from stopped or paused, so the position of 0.1 s below shows that the end
    // was noted with no listener set.
    s->Play();
    rig.Advance(100);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(rig.Position(*s), 0.1, 0.001);
}

TEST(TSoundInstance, VolumeIsScaledByTheLevelOfItsCategoryAndMute)
{
    TAudioRig rig;
    std::unique_ptr<TSoundInstance> music(rig.map.GetSound("music"));
    std::unique_ptr<TSoundInstance> effect(rig.map.GetSound("beep"));
    music->SetCategory(kSoundMusic);
    struct TCase {
        bool mute;
        float music, effect;
    } cases[] = {{false, 0.4f, 0.8f}, {true, 0.0f, 0.0f}};
    for (const TCase& c : cases) {
        // The second value is the level of effects, the third that of music: 0.8 * 0.5 gives 0.4
        // for music, 0.8 * 1.0 keeps 0.8 for the effect. Only the device's volume is scaled;
        // GetVolume stays at 0.8 even under mute.
        SoundLevels() = {c.mute, 1.0f, 0.5f};
        music->SetVolume(0.8f);
        effect->SetVolume(0.8f);
        rig.Advance(10);
        EXPECT_FLOAT_EQ(rig.DeviceVolume(*music), c.music);
        EXPECT_FLOAT_EQ(rig.DeviceVolume(*effect), c.effect);
        EXPECT_FLOAT_EQ(music->GetVolume(), 0.8f);
    }
    // A playing sound picks up a change of levels within a frame.
    SoundLevels() = {false, 1.0f, 1.0f};
    music->Play();
    rig.Advance(20);
    EXPECT_FLOAT_EQ(rig.DeviceVolume(*music), 0.8f);
}

TEST(TSoundInstance, FadeBeforePlayStartsFromSilenceAndBlocksSetVolume)
{
    TAudioRig rig;
    std::unique_ptr<TSoundInstance> s(rig.map.GetSound("music"));
    rig.Advance(10);
    EXPECT_EQ(rig.DeviceVolume(*s), 0.0f);
    // The time in seconds comes first, then the volume to reach: after 250 of 500 ms the device
    // stands near 0.5.
    s->FadeTo(0.5f, 1.0f);
    s->Play();
    rig.Advance(250);
    EXPECT_NEAR(rig.DeviceVolume(*s), 0.5f, 0.03f);
    s->SetVolume(0.2f);  // ignored: a slide runs
    EXPECT_TRUE(s->IsSliding());
    rig.Advance(300);
    EXPECT_FALSE(s->IsSliding());
    EXPECT_FLOAT_EQ(s->GetVolume(), 1.0f);
    EXPECT_FLOAT_EQ(rig.DeviceVolume(*s), 1.0f);
    s->SetVolume(0.2f);
    rig.Advance(10);
    EXPECT_FLOAT_EQ(rig.DeviceVolume(*s), 0.2f);
}

TEST(TSoundInstance, LoopLimitEndsAtTheFirstPassEndPastIt)
{
    TAudioRig rig;
    // Past the limit, in ms, the sound runs on to the next end of a pass: 3000 ends at 4000, 5000
    // at 6000. A first limit of 0 loops without end, and the later 1000 does not cut it short.
    struct TCase {
        uint32_t limit;
        uint32_t second;  // a later SetLoop, which must not change the limit
        int endsAt;       // ms; -1: never within 12 s
    } cases[] = {{5000, 0, 6000}, {0, 1000, -1}, {3000, 9000, 4000}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.limit);
        std::unique_ptr<TSoundInstance> s(rig.map.GetSound("back"));
        TEndCounter ends;
        ends.rig = &rig;
        s->SetEndListener(&ends);
        s->SetLoop(c.limit);
        s->SetLoop(c.second);
        // The rig's time runs on from case to case, so ends are measured from here.
        int start = rig.Now();
        s->Play();
        rig.Advance(12000);
        if (c.endsAt < 0) {
            EXPECT_TRUE(ends.at.empty());
            EXPECT_TRUE(s->IsPlaying());
        } else {
            ASSERT_EQ(ends.at.size(), 1u);
            EXPECT_NEAR(ends.at[0] - start, c.endsAt, 10);
            EXPECT_FALSE(s->IsPlaying());
        }
    }
}

// A name of a file that does not exist, or that no file could have (longer
// than the system's path limit, as a script may pass): a silent instance.
TEST(TSoundInstance, MissingFileGivesASilentInstanceThatAcceptsEverything)
{
    // On Linux, 5000 bytes exceed the limit of 4096 for a whole path, and 300 the usual 255 for
    // one component.
    for (const std::string& name : {std::string("absent"), std::string(5000, 'x'), "a/" + std::string(300, 'y')}) {
        SCOPED_TRACE(name.substr(0, 8));
        TAudioRig rig;
        CheckSilent(rig, rig.map.GetSound(name));
    }
}

TEST(TSoundInstance, WorksWithoutAnyDevice)
{
    TSandbox sandbox;
    TAssetMap map;
    std::unique_ptr<TSoundInstance> s(map.GetSound("beep"));
    ASSERT_TRUE(s);
    s->Play();
    // With no mixer to run the slide, the volume is at its target at once.
    s->FadeTo(1.0f, 0.5f);
    s->RefreshVolume();
    EXPECT_FLOAT_EQ(s->GetVolume(), 0.5f);
}

TEST(TSound, IdleOnceNoInstanceHasPlayedForASecond)
{
    TAudioRig rig;
    std::unique_ptr<TSoundInstance> s(rig.map.GetSound("beep"));
    TSound* sound = s->GetRaw();
    rig.Advance(20);
    EXPECT_FALSE(sound->TestFlags(kAssetIdle));  // never used
    s->Play();
    // The beep is over after 500 ms, so it has rested for about 100 ms here and for about 1100
    // after the next Advance, which is past the second.
    rig.Advance(600);
    EXPECT_FALSE(sound->TestFlags(kAssetIdle));
    rig.Advance(1000);
    EXPECT_TRUE(sound->TestFlags(kAssetIdle));
    s->Play();
    rig.Advance(20);
    EXPECT_FALSE(sound->TestFlags(kAssetIdle));
}
