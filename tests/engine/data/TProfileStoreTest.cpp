/*
 * Checks the store that keeps settings and progress in named sections, one for each player beside
 * a shared one called "default". "default" holds the player list, the file numbers and the
 * settings whose keys end in a player's name, so it has to be saved along with a player's section
 * for the next start to find that player. A restart is imitated by letting one store go out of
 * scope and building another over the same sandbox folder. The new store knows the contents of
 * "default" at once, while a player's own values come in through Reload, LoadSection or the first
 * value set in that section.
 */
#include "engine/data/TProfileStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/data/ProfileFiles.h"
#include "engine/data/SBinary.h"
#include "tests/support/TestSupport.h"

TEST(TProfileStore, FirstStartWithoutFilesGivesDefaultsAndCreatesFolder)
{
    TSandbox sandbox;
    TProfileStore store;
    EXPECT_EQ(store.GetString("users", ""), "");
    EXPECT_EQ(store.GetCurrentUser(), "default");
    EXPECT_EQ(store.GetString("cur_user", ""), "default");
    // The shared section takes file number 0, so the counter, which holds the next number to give
    // out, starts at 1.
    EXPECT_EQ(store.GetString("default_path", ""), "0");
    EXPECT_EQ(store.GetString("user_counter", ""), "1");
    EXPECT_EQ(store.GetMusicLevel(), 1.0f);
    EXPECT_EQ(store.GetSoundLevel(), 1.0f);
    EXPECT_FALSE(store.GetMute());
    EXPECT_EQ(store.GetString("created_datafolder", ""), "true");
    EXPECT_TRUE(std::filesystem::is_directory(ProfileDataFolder()));
    EXPECT_EQ(ProfileDataFolder(), (sandbox.Dir().Path() / "xdg" / "Quillmoor.Sablemere").string());
    // Nothing is written at start.
    EXPECT_FALSE(FileExists(store.FilePath("default")));
}

TEST(TProfileStore, AddingPlayersFillsListPathsAndCounter)
{
    TSandbox sandbox;
    TProfileStore store;
    store.AddUser("a");
    store.AddUser("b");
    EXPECT_EQ(store.GetString("users", ""), ";a;b;");
    EXPECT_EQ(store.GetString("a_path", ""), "1");
    EXPECT_EQ(store.GetString("b_path", ""), "2");
    EXPECT_EQ(store.GetString("user_counter", ""), "3");
    EXPECT_FALSE(store.IsUserNameFree("a"));
    EXPECT_TRUE(store.IsUserNameFree("c"));
    EXPECT_EQ(store.FilePath("b"), ProfileDataFolder() + "/2.set");
}

TEST(TProfileStore, ListEditsTouchOnlyTheNamedEntry)
{
    TSandbox sandbox;
    TProfileStore store;
    store.AddUser("ba");
    store.AddUser("a");
    // The name "a" is also the tail of "ba", so the edit has to match the whole entry between
    // semicolons. A plain search for "a" in ";ba;a;" would hit the first entry and give ";bc;a;".
    store.RenameUser("a", "c");
    EXPECT_EQ(store.GetString("users", ""), ";ba;c;");
    EXPECT_EQ(store.GetString("c_path", ""), "2");
    // The fallback "x" tells an emptied key from an absent one: the old path key still exists and
    // holds an empty string.
    EXPECT_EQ(store.GetString("a_path", "x"), "");
    store.DeleteUser("c");
    EXPECT_EQ(store.GetString("users", ""), ";ba;");
    EXPECT_TRUE(store.IsUserNameFree("c"));
    EXPECT_EQ(store.GetString("c_path", "x"), "");
    // Fallbacks of 7 and 0 differ from the expected values, which shows that deleting a player
    // writes the default settings under the old name. A later player of that name then starts with
    // sound on and at full level.
    EXPECT_EQ(store.GetInt("mute_c", 7), 0);
    EXPECT_EQ(store.GetFloat("sfxlevel_c", 0), 1.0f);
    // DeleteUser saves "default".
    EXPECT_TRUE(FileExists(store.FilePath("default")));
}

TEST(TProfileStore, RenamingCurrentPlayerCarriesSettingsOtherOnlyFileNumber)
{
    TSandbox sandbox;
    TProfileStore store;
    store.AddUser("a");
    store.AddUser("b");
    store.SetCurrentUser("a");
    store.SetMusicLevel(0.25f);
    store.SetMute(true);
    store.SetString("game_mode_a", "expert");
    store.RenameUser("a", "z");
    EXPECT_EQ(store.GetCurrentUser(), "z");
    EXPECT_EQ(store.GetString("cur_user", ""), "z");
    EXPECT_EQ(store.GetFloat("musiclevel_z", 0), 0.25f);
    EXPECT_EQ(store.GetInt("mute_z", 0), 1);
    EXPECT_EQ(store.GetString("game_mode_z", ""), "expert");
    // The old key is reset to "0", so a new player called "a" does not inherit "expert".
    EXPECT_EQ(store.GetString("game_mode_a", ""), "0");

    store.SetFloat("musiclevel_b", 0.5f);
    store.RenameUser("b", "y");
    EXPECT_EQ(store.GetString("y_path", ""), "2");
    // "b" is not the current player, so only its file number moves to the new name. The fallback
    // -1 comes back because no level was written for "y", although "b" had 0.5.
    EXPECT_EQ(store.GetFloat("musiclevel_y", -1), -1);
    EXPECT_EQ(store.GetCurrentUser(), "z");
}

TEST(TProfileStore, SettingsCacheCurrentPlayersValues)
{
    TSandbox sandbox;
    TProfileStore store;
    store.AddUser("p");
    store.SetFloat("sfxlevel_p", 0.3f);
    store.SetInt("mute_p", 1);
    // Switching player copies that player's stored settings into the public fields, so the values
    // must be in place before this call. "p" has no music level yet, so the field becomes 1.0 and
    // that default is also stored under the player's key.
    store.SetCurrentUser("p");
    EXPECT_EQ(store.soundLevel, 0.3f);
    EXPECT_TRUE(store.mute);
    EXPECT_EQ(store.musicLevel, 1.0f);
    EXPECT_EQ(store.GetFloat("musiclevel_p", 0), 1.0f);

    EXPECT_TRUE(store.GetBlackBars());
    // Until this callback is set the answer is true; once set, its result decides.
    store.desktopFitsCanvas = [] { return false; };
    EXPECT_FALSE(store.GetBlackBars());
    bool toggled = false;
    store.onFullscreenToggle = [&](bool) { toggled = true; };
    store.SetFullscreen(true);
    // Asking for fullscreen on a new store changes nothing, so the callback stays silent; the
    // change to windowed mode is what calls it.
    EXPECT_FALSE(toggled);
    store.SetFullscreen(false);
    EXPECT_TRUE(toggled);
}

TEST(TProfileStore, TypedNamespacesAndBlocksAreIndependent)
{
    TSandbox sandbox;
    TProfileStore store;
    store.SetInt("k", 4, "default");
    store.SetString("k", "four", "default");
    // Each type has its own key space, so the string "four" does not replace the integer 4, and
    // the float lookup falls back to -1. The reads name no section and reach the same values as
    // writes to "default".
    EXPECT_EQ(store.GetInt("k", 0), 4);
    EXPECT_EQ(store.GetString("k", ""), "four");
    EXPECT_EQ(store.GetFloat("k", -1.0f), -1.0f);

    store.SetBinary("b", "one", 3);
    // The second block is longer than the first, so a size kept from the old block would cut
    // "second" to "sec".
    store.SetBinary("b", "second", 6);
    uint32_t size = 0;
    uint8_t* copy = store.GetBinary("b", size);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy), size), "second");
    // GetBinary hands out a new[] copy that the caller must delete[]. Changing it leaves the
    // stored block alone, which FindBinary exposes directly.
    copy[0] = 'X';
    delete[] copy;
    EXPECT_EQ(store.FindBinary("b")->GetData()[0], 's');
    EXPECT_EQ(store.GetBinary("none", size), nullptr);
    // The size is cleared for a missing block, so the 6 from the earlier call does not remain
    // beside a null pointer.
    EXPECT_EQ(size, 0u);
}

TEST(TProfileStore, SavedPlayerComesBackAfterRestart)
{
    TSandbox sandbox;
    {
        TProfileStore store;
        store.AddUser("ann");
        store.SetCurrentUser("ann");
        // As the game starts: "default" is saved, then the sections are loaded.
        store.SaveSection("default");
        store.Reload();
        store.SetString("curView", "hall", "ann");
        // The zero byte in the middle shows that the given length counts: treated as a C string,
        // this block would end after 2 bytes.
        store.SetBinary("progress", "\x01\x02\x00\x03", 4, "ann");
        ASSERT_TRUE(store.SaveAll(false));
    }
    TProfileStore store;
    EXPECT_EQ(store.GetCurrentUser(), "ann");
    EXPECT_FALSE(store.IsUserNameFree("ann"));
    EXPECT_TRUE(store.VerifySection("ann"));
    store.Reload();
    EXPECT_EQ(store.GetString("curView", "", "ann"), "hall");
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> bytes(store.GetBinary("progress", size, "ann"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.get()), size), std::string("\x01\x02\x00\x03", 4));

    store.ClearUserData("ann");
    EXPECT_FALSE(FileExists(store.FilePath("ann")));
    // Clearing removes the file but keeps the section in memory, empty, so FindSection still
    // returns something to use.
    EXPECT_TRUE(store.FindSection("ann")->IsEmpty());
}

// A value set before the section was ever loaded reaches the next save: a
// player without a file yet gets one, and a returning player's file is read
// in first, so that the save keeps its progress beside the new value.
TEST(TProfileStore, ValueSetInASectionNeverLoadedIsSavedBesideTheFilesProgress)
{
    TSandbox sandbox;
    {
        TProfileStore store;
        store.AddUser("new");
        store.SetCurrentUser("new");
        store.SetString("cur_music", "theme", "new");
        ASSERT_TRUE(store.SaveAll(false));
        store.AddUser("kept");
        store.SetString("curView", "hall", "kept");  // never loaded, but no file yet
        store.SetBinary("progress", "\x01\x00\x02", 3, "kept");
        // "kept" is not the current player here, so its section is saved by name.
        ASSERT_TRUE(store.SaveSection("kept"));
        ASSERT_TRUE(store.SaveSection("default"));  // the list with the new player
    }
    {
        TProfileStore store;
        store.Reload();
        EXPECT_EQ(store.GetString("cur_music", "", "new"), "theme");
        ASSERT_TRUE(store.LoadSection("kept"));
        EXPECT_EQ(store.GetString("curView", "", "kept"), "hall");
    }
    {
        TProfileStore store;  // the returning "kept": a file, not loaded
        store.SetCurrentUser("kept");
        store.SetString("eff_done_room", "true", "kept");
        // No load was called in this scope: setting the value above has already read the file in,
        // so the old progress is visible before the save.
        EXPECT_EQ(store.GetString("curView", "", "kept"), "hall");
        ASSERT_TRUE(store.SaveAll(false));
    }
    TProfileStore store;
    store.SetCurrentUser("kept");
    store.Reload();
    EXPECT_EQ(store.GetString("eff_done_room", "", "kept"), "true");
    EXPECT_EQ(store.GetString("curView", "", "kept"), "hall");
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> bytes(store.GetBinary("progress", size, "kept"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.get()), size), std::string("\x01\x00\x02", 3));
}

// A returning player's file that fails its check is not replaced by a
// section holding only what was set since: it stays for the error screen.
TEST(TProfileStore, ValueSetBesideADamagedFileLeavesTheFileAlone)
{
    TSandbox sandbox;
    std::string path;
    {
        TProfileStore store;
        store.AddUser("ann");
        store.SetCurrentUser("ann");
        store.SetString("curView", "hall", "ann");
        ASSERT_TRUE(store.SaveAll(false));
        path = store.FilePath("ann");
    }
    std::string damaged = ReadFileBytes(path);
    // Flipping one bit keeps the file's length, so the size gives no hint and the stored digest
    // has to reveal the damage.
    damaged.back() ^= 1;
    // The temporary stream closes at the end of this statement, so the changed bytes are on file
    // before the next store opens it.
    std::ofstream(path, std::ios::binary) << damaged;
    {
        TProfileStore store;
        store.SetString("eff_done_room", "true", "ann");
        // Leaving the damaged section out does not count as a failed save, so the result alone
        // does not tell that the new value was not written.
        EXPECT_TRUE(store.SaveAll(false));
    }
    EXPECT_EQ(ReadFileBytes(path), damaged);
}
