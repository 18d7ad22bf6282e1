/*
 * Drives TMusicProfile against a real profile store in a sandbox: what it writes must land in the
 * current player's section and read back unchanged. The store's audio settings must then show up
 * in the global SoundLevels().
 */
#include <gtest/gtest.h>

#include "engine/app/TMusicProfile.h"
#include "engine/audio/TSound.h"
#include "engine/data/TProfileStore.h"
#include "tests/support/TestSupport.h"

TEST(TMusicProfile, WritesAndReadsTheCurrentPlayersSectionAndLevelsReachSounds)
{
    TSandbox sandbox;
    CreateProfileStore();
    TProfileStore* store = ProfileStore();
    store->AddUser("ann");
    store->SetCurrentUser("ann");

    TMusicProfile profile;
    profile.SetString("cur_music", "theme");
    profile.SetBinary("music", {1, 2, 3});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(profile.GetBinary("music", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(store->GetString("cur_music", "", "ann"), "theme");
    // The value went to ann's section alone, so the default section still gives the fallback.
    EXPECT_EQ(store->GetString("cur_music", "", "default"), "");
    EXPECT_FALSE(profile.GetBinary("absent", bytes));

    // The player's audio settings are what every sound's volume is scaled by.
    store->SetMute(true);
    store->SetMusicLevel(0.5f);
    EXPECT_TRUE(SoundLevels().mute);
    EXPECT_FLOAT_EQ(SoundLevels().music, 0.5f);
    DestroyProfileStore();
    // The levels outlive the store, so without this reset later tests would start muted.
    SoundLevels() = SSoundLevels();
}
