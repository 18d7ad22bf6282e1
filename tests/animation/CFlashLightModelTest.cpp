/*
 * Checks a light whose opacity moves when a random chance, drawn at a set interval, is taken. In
 * normal mode it dips to a low level and recovers; inverted, it rests dark, flares up with a sound
 * and falls back. The fixture loads the light from attributes, over an audio device that notes
 * plays and stops. The tests call Render and Update by hand and compare the levels, state flags
 * and notes with values worked out beforehand, using steps that are binary fractions where levels
 * must match exactly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animation/CFlashLightModel.h"
#include "engine/assets/TAssetManager.h"
#include "engine/audio/IAudioDevice.h"
#include "engine/audio/TSound.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"
#include "engine/util/TRandom.h"
#include "tests/support/TestSupport.h"

namespace {
using TAttributes = std::initializer_list<std::pair<const char*, const char*>>;

// An audio device that only notes the starts and stops of its streams.
struct TNoteAudio : IAudioDevice {
    std::string notes;
    bool Start(int) override { return true; }
    void Pause() override {}
    void Resume() override {}
    void Free() override {}
    // Every stream gets the same id, so the notes tell the order of plays and stops but not which
    // stream they belong to.
    TAudioStream CreateStream(const std::string&) override { return 1; }
    void PlayStream(TAudioStream, bool) override { notes += "play;"; }
    void StopStream(TAudioStream) override { notes += "stop;"; }
};

// A sandboxed asset manager over the noting device, and a flash light to load.
struct TLightFixture {
    TNoteAudio audio;
    TSandbox sandbox;
    CAnimator animator;
    std::unique_ptr<CFlashLightModel> light;
    TLightFixture()
    {
        // The device is in place before the asset manager is created, and the destructor undoes
        // these steps in reverse.
        SetAudioDevice(&audio);
        CreateAssetManager();
    }
    ~TLightFixture()
    {
        // The light goes first, so that a sound it holds does not outlive the asset manager and
        // the device.
        light.reset();
        DestroyAssetManager();
        SetAudioDevice(nullptr);
    }
    // Replaces any earlier light, so a reference from a former call becomes invalid. The light is
    // not added to the animator's models, which leaves each Update and Render to the test.
    CFlashLightModel& Load(TAttributes attributes)
    {
        TXmlNode node("MODEL");
        for (auto& [key, value] : attributes)
            node.AddAttribute(key, value);
        node.Flush();
        light = std::make_unique<CFlashLightModel>(&animator, "lamp");
        light->LoadXml(node);
        return *light;
    }
};
} // namespace

TEST(CFlashLightModel, NormalDipFallsAtFadeSpeedAndRecoversAtAppearSpeed)
{
    TLightFixture fx;
    // A chance of 2 lies above the draws, so each chance is taken and the timing rests on
    // flash_freq alone.
    CFlashLightModel& m = fx.Load({{"flash_chance", "2"}, {"flash_freq", "1"}, {"fade_speed", "2"},
                                   {"appear_speed", "8"}, {"flash_low_level", "0.5"}, {"trans", "1"}});
    // 1/64 s steps add up exactly: the chance comes at the 64th update.
    const float dt = 1.0f / 64;
    for (int i = 0; i < 63; ++i)
        m.Update(dt);
    EXPECT_EQ(m.ltrans.Get(), 1);
    EXPECT_FALSE(m.dimming);
    // 16 updates (0.25 s) down to 0.5, the recovery starting in the 16th; 4
    // updates (0.0625 s) of rising back to 1.
    std::vector<float> levels;
    // The level falls by 2 / 64 = 1/32 and rises by 8 / 64 = 1/8 per update. The 16th step reaches
    // 0.5 and climbs to 0.625 within the same update, so 0.5 itself is not seen: there are 15
    // falling values and 4 rising ones.
    for (int i = 0; i < 19; ++i) {
        m.Update(dt);
        levels.push_back(m.ltrans.Get());
        EXPECT_FALSE(m.dimming && m.brightening);
        EXPECT_FLOAT_EQ(m.GetSprite()->alpha, m.ltrans.Get());
    }
    std::vector<float> expected;
    for (int k = 1; k <= 15; ++k)
        expected.push_back(1 - k / 32.0f);
    for (float v : {0.625f, 0.75f, 0.875f, 1.0f})
        expected.push_back(v);
    EXPECT_EQ(levels, expected);
    EXPECT_FALSE(m.dimming || m.brightening);
    EXPECT_EQ(m.timer, 18 * dt);  // started again at the chance
}

TEST(CFlashLightModel, SeededDrawsBelowTheChanceBringTheFlashes)
{
    struct Case {
        const char* chance;
        bool someMiss;  // a draw of 32000 or more misses even a chance of 1
    } cases[] = {{"", true}, {"0.5", true}, {"1", true}, {"1.03", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("chance ") + c.chance);
        TLightFixture fx;
        // No "flash_freq": a chance at every update. Without speeds each taken
        // chance flips the light between rest and falling.
        CFlashLightModel& m = fx.Load({{"flash_chance", c.chance}, {"flash_low_level", "0.5"}});
        const int updates = 3000;
        // The expected states are worked out first by replaying the draws, then the same seed is
        // set again for the light. This works only while Update takes exactly one number per call.
        EngineSrand(77);
        std::vector<bool> falling;
        bool state = false;
        int misses = 0;
        for (int i = 0; i < updates; ++i) {
            float r = static_cast<float>(EngineRand() / 32000.0);
            bool hit = r < m.flashChance;
            misses += !hit;
            state = hit ? !state : state;
            falling.push_back(state);
        }
        // Confirms that the seed brings out what the case is about, such as at least one miss at a
        // chance of 1.
        EXPECT_EQ(misses > 0, c.someMiss);
        EngineSrand(77);
        for (int i = 0; i < updates; ++i) {
            m.Update(0.016f);
            // Each state builds on the one before, so the loop stops at the first mismatch instead
            // of reporting all that follow from it.
            ASSERT_EQ(m.dimming, falling[size_t(i)]) << "update " << i;
            ASSERT_EQ(m.ltrans.Get(), 1);
        }
    }
}

TEST(CFlashLightModel, InvertedFlareRestartsItsSoundOnlyWhenDrawn)
{
    // Rises to 1 in one update, falls back over 16; a chance every 4 updates.
    TAttributes flare = {{"invert", "true"},       {"trans", "0"},         {"flash_chance", "2"},
                         {"flash_freq", "0.25"},   {"appear_speed", "16"}, {"fade_speed", "1"},
                         {"flash_low_level", "1"}, {"sound", "thunder"},   {"volume", "0.3"}};
    const float dt = 1.0f / 16;
    struct Case {
        bool drawn;
        const char* notes;
    } cases[] = {
        // Flare at update 4; at update 8 the fall goes on and only the sound restarts.
        {true, "play;stop;play;"},
        {false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawn ? "drawn" : "not drawn");
        TLightFixture fx;
        CFlashLightModel& m = fx.Load(flare);
        ASSERT_TRUE(m.sound);
        EXPECT_FLOAT_EQ(m.sound->GetVolume(), 0.3f);
        // The text "0" makes 0 both the rest level and the starting level, while the trans handle
        // itself ends at 1.
        EXPECT_EQ(m.ltrans.Get(), 0);
        EXPECT_EQ(m.restLevel, 0);
        EXPECT_EQ(m.trans.Get(), 1);
        std::vector<float> levels;
        for (int i = 0; i < 9; ++i) {
            // Drawing comes before the update, so a flare that starts in this update already
            // counts as drawn. Without it the levels are the same and only the notes stay empty.
            if (c.drawn)
                m.Render();
            m.Update(dt);
            levels.push_back(m.ltrans.Get());
        }
        // Update 4 rises by 16 / 16 = 1, and each later one falls by 1 / 16 = 0.0625. The chance
        // at update 8 does not lift the level.
        EXPECT_EQ(levels, (std::vector<float>{0, 0, 0, 1, 0.9375f, 0.875f, 0.8125f, 0.75f, 0.6875f}));
        EXPECT_TRUE(m.dimming);
        EXPECT_EQ(fx.audio.notes, c.notes);
    }
}

TEST(CFlashLightModel, InvertedChanceWhileRisingTurnsToFallingAndStopsTheSound)
{
    TLightFixture fx;
    CFlashLightModel& m = fx.Load({{"invert", "true"}, {"trans", "0"}, {"flash_chance", "2"}, {"flash_freq", "0.25"},
                                   {"appear_speed", "2"}, {"fade_speed", "1"}, {"flash_low_level", "1"},
                                   {"sound", "thunder"}});
    const float dt = 1.0f / 16;
    std::vector<float> levels;
    for (int i = 0; i < 9; ++i) {
        m.Render();
        m.Update(dt);
        levels.push_back(m.ltrans.Get());
    }
    // From update 4 the level rises by 2 / 16 = 0.125 each time and stands at 0.5 when the next
    // chance comes at update 8. It turns in that same update: 0.5 - 0.0625 = 0.4375.
    EXPECT_EQ(levels, (std::vector<float>{0, 0, 0, 0.125f, 0.25f, 0.375f, 0.5f, 0.4375f, 0.375f}));
    EXPECT_EQ(fx.audio.notes, "play;stop;");
}

TEST(CFlashLightModel, LoadedOpacityBecomesTheRestLevel)
{
    struct Case {
        const char* trans;
        float restLevel, ltrans;
    } cases[] = {
        {"0.6", 0.6f, 1},
        {"", 1, 1},
        {"0", 0, 0},
        {"0.0", 0, 1},  // only the text "0" starts the light dark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("trans ") + c.trans);
        TLightFixture fx;
        CFlashLightModel& m = fx.Load({{"trans", c.trans}, {"sound", ""}, {"volume", "0.2"}});
        EXPECT_FLOAT_EQ(m.restLevel, c.restLevel);
        EXPECT_EQ(m.lightLevel, m.restLevel);
        EXPECT_EQ(m.ltrans.Get(), c.ltrans);
        EXPECT_EQ(m.trans.Get(), 1);
        EXPECT_FALSE(m.sound);
        EXPECT_FALSE(m.invert);
        // Every number was read: absent ones are 0, not the defaults.
        EXPECT_EQ(m.flashFreq, 0);
        EXPECT_EQ(m.fadeSpeed, 0);
        m.Update(0.1f);
        // The sprite shows ltrans and not the rest level: with 0.6 loaded, alpha is still 1.
        EXPECT_FLOAT_EQ(m.GetSprite()->alpha, c.ltrans);
    }
}

TEST(CFlashLightModel, NormalModeLoadsItsSoundButNeverPlaysIt)
{
    TLightFixture fx;
    CFlashLightModel& m = fx.Load({{"flash_chance", "2"}, {"flash_freq", "0.1"}, {"fade_speed", "2"},
                                   {"appear_speed", "8"}, {"flash_low_level", "0.5"}, {"sound", "buzz"},
                                   {"volume", "0.5"}});
    ASSERT_TRUE(m.sound);
    EXPECT_EQ(m.sound->GetVolume(), 0.5f);
    // Shows that chances were taken, so the empty notes do not merely come from a light that
    // stayed at rest.
    bool dipped = false;
    for (int i = 0; i < 100; ++i) {
        // Drawn at each pass, because an undrawn light is silent in inverted mode too and would
        // prove nothing.
        m.Render();
        m.Update(0.05f);
        dipped = dipped || m.ltrans.Get() < 1;
    }
    EXPECT_TRUE(dipped);
    EXPECT_EQ(fx.audio.notes, "");
}
