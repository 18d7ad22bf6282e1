/*
 * Checks how a sound name becomes a path and how long a sound effect lives. The fixture puts a
 * recording audio device in place before it creates the asset manager, so that opening, playing
 * and freeing a stream leave entries in lists. A test ends the sound itself by calling End, which
 * passes the notice to the effect through the stored callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/audio/IAudioDevice.h"
#include "tests/support/TestSupport.h"
#include "views/effects/CSoundEffect.h"

namespace {

// An audio device whose streams end when the test says so.
struct TEndingAudio : IAudioDevice {
    bool Start(int) override { return true; }
    void Pause() override {}
    void Resume() override {}
    void Free() override {}
    TAudioStream CreateStream(const std::string& path) override
    {
        // The path is stored before the size is read, so the handles count from 1.
        opened.push_back(path);
        return static_cast<TAudioStream>(opened.size());
    }
    void FreeStream(TAudioStream s) override { freed.push_back(s); }
    void PlayStream(TAudioStream s, bool) override { played.push_back(s); }
    void SetEndProc(TAudioStream, TAudioEndProc p, void* u) override
    {
        // Only the latest callback is kept, so End speaks for the stream registered last, and one
        // must have been registered before it is called.
        proc = p;
        user = u;
    }
    // The stream has ended: its notice, delivered on this (the main) thread.
    void End() { proc(user); }

    std::vector<std::string> opened;
    std::vector<TAudioStream> freed, played;
    TAudioEndProc proc = nullptr;
    void* user = nullptr;
};

class CSoundEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAudioDevice(&audio);
        CreateAssetManager();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, while the fixture's `audio` member still exists.
        DestroyAssetManager();
        SetAudioDevice(nullptr);
    }
    TSandbox sandbox;
    TEndingAudio audio;
};

} // namespace

TEST_F(CSoundEffectTest, NameWithASlashAfterItsFirstCharacterIsThePath)
{
    // A slash counts only from the second character on: "a/b" stays as it is, while "/b" is still
    // put under "sound/", which gives the double slash.
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {{"a/b", "a/b"}, {"b", "sound/b"}, {"/b", "sound//b"}, {"music/x.ogg", "music/x.ogg"}};
    for (const Case& c : cases)
        EXPECT_EQ(CSoundEffect::SoundPath(c.name), c.path) << c.name;
}

TEST_F(CSoundEffectTest, PlaysAndIsDoneWhenTheSoundEnds)
{
    // Held by pointer so that the test chooses the moment of deletion and can count the freed
    // streams afterwards.
    auto effect = std::make_unique<CSoundEffect>("ding");
    ASSERT_EQ(audio.opened.size(), 1u);
    EXPECT_EQ(audio.opened[0], "assets/sound/ding.ogg");
    EXPECT_EQ(audio.played.size(), 1u);
    // A whole second passes without ending the effect; only the device's notice does.
    effect->Update(1);
    EXPECT_FALSE(effect->IsDone());
    audio.End();
    EXPECT_TRUE(effect->IsDone());
    // Deleting it frees the stream.
    effect.reset();
    EXPECT_EQ(audio.freed.size(), 1u);
}

TEST_F(CSoundEffectTest, SoundThatCannotPlayIsDoneAtOnce)
{
    // With no device set the sound cannot start, and the effect is done straight after its
    // construction, before any update.
    SetAudioDevice(nullptr);
    CSoundEffect silent("ding");
    EXPECT_TRUE(silent.IsDone());
    EXPECT_TRUE(silent.IsKindOf(CBaseEffect::ClassId()));
    EXPECT_TRUE(silent.IsKindOf(CSoundEffect::ClassId()));
}
