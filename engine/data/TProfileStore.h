#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/data/SBinary.h"

// One section of the profile store: "default" (the player list and every
// setting) or one player's saved progress. Four independent namespaces of
// typed values; the same key may live in several of them.
class TProfileSection {
public:
    explicit TProfileSection(std::string sectionName) : name(std::move(sectionName)) {}
    ~TProfileSection();
    TProfileSection(const TProfileSection&) = delete;
    TProfileSection& operator=(const TProfileSection&) = delete;

    // Empties the four maps and makes the section clean.
    void Clear();
    bool IsEmpty() const { return ints.empty() && floats.empty() && strings.empty() && binaries.empty(); }

    std::string name;
    bool dirty = false; // written by the next save
    std::map<std::string, int32_t> ints;
    std::map<std::string, float> floats;
    std::map<std::string, std::string> strings;
    std::map<std::string, std::unique_ptr<SBinary>> binaries;
};

// Everything the game remembers between runs (global ProfileStore()): the
// player list, the current player, per-player audio settings, display
// settings and each player's saved progress, in checksummed files under the
// data folder (see ProfileFiles.h). Main thread only.
class TProfileStore {
public:
    // Start-up: the section "default" from its file when that verifies (else
    // the defaults, to be saved over the damaged file), one empty section per
    // listed player, and the current player. Writes nothing but the data folder.
    TProfileStore();
    // Deletes every section without saving.
    ~TProfileStore();
    TProfileStore(const TProfileStore&) = delete;
    TProfileStore& operator=(const TProfileStore&) = delete;

    // Typed values. A section name that has no section is created on a set
    // and reads as missing on a get. A value set reaches the next save of its
    // section: a section not loaded yet reads its file in first.
    void SetInt(const std::string& key, int32_t value, const std::string& section = "default");
    void SetFloat(const std::string& key, float value, const std::string& section = "default");
    void SetString(const std::string& key, const std::string& value, const std::string& section = "default");
    // Stores a copy of the bytes, replacing any block under the key.
    void SetBinary(const std::string& key, const void* bytes, uint32_t size, const std::string& section = "default");
    // Takes ownership of the block, replacing any block under the key.
    void SetBinaryObject(const std::string& key, SBinary* block, const std::string& section = "default");
    int32_t GetInt(const std::string& key, int32_t def, const std::string& section = "default") const;
    float GetFloat(const std::string& key, float def, const std::string& section = "default") const;
    std::string GetString(const std::string& key, const std::string& def, const std::string& section = "default") const;
    // A new copy (release with delete[]) and its size; null and 0 when absent.
    uint8_t* GetBinary(const std::string& key, uint32_t& size, const std::string& section = "default") const;
    // The stored block itself, or null.
    SBinary* FindBinary(const std::string& key, const std::string& section = "default") const;

    // Players.
    void AddUser(const std::string& name);
    bool IsUserNameFree(const std::string& name) const { return !FindSection(name); }
    void SetCurrentUser(const std::string& name);
    std::string GetCurrentUser() const { return currentUser; }
    void RenameUser(const std::string& oldName, const std::string& newName);
    void DeleteUser(const std::string& name);
    void ClearUserData(const std::string& name);
    // Loads "default" and the current player's section from their files.
    void Reload();

    // Settings of the section "default"; audio ones are per current player.
    float GetMusicLevel() const;
    void SetMusicLevel(float level);
    float GetSoundLevel() const;
    void SetSoundLevel(float level);
    bool GetMute() const;
    void SetMute(bool on);
    bool GetBlackBars() const;
    void SetBlackBars(bool on);
    bool GetHardCursor() const;
    void SetHardCursor(bool on);
    bool GetFullscreen() const;
    void SetFullscreen(bool on);

    // Files (ProfileFiles.cpp).
    // The section file's path ("" when the player has no file number); creates the data folder.
    std::string FilePath(const std::string& section) const;
    // Writes one dirty section and its digest; false when it could not be
    // written (the previous files then stay as they were).
    bool SaveSection(const std::string& section);
    // Saves "default" and the current player with the backup rotation; does
    // nothing while "nosave.txt" exists in the data folder unless forced.
    bool SaveAll(bool force);
    // Replaces a section by its file, finishing or undoing an interrupted
    // save first; false when the file is damaged (the section is then empty).
    bool LoadSection(const std::string& section);
    // True when the section's files are consistent: what the next load keeps
    // matches its digest and holds whole records.
    bool VerifySection(const std::string& section) const;

    TProfileSection* FindSection(const std::string& name) const;

    // Cached copies of the current player's audio settings, read by sounds.
    bool mute = false;
    float soundLevel = 1.0f;
    float musicLevel = 1.0f;
    bool loading = false;     // true while Reload runs; SaveAll then does nothing
    // Set around starting a game from the profile. The crash handler reads it
    // from whatever thread faulted, hence atomic.
    std::atomic<bool> gameStarting = false;

    // Display hooks, filled by the render context and the cursor manager;
    // unset ones are skipped.
    std::function<bool()> desktopFitsCanvas;          // desktop mode at least 1280 x 768
    std::function<void()> onBlackBarsChanged;         // choose the full-screen mode again
    std::function<void()> onHardCursorChanged;        // sync the system cursor
    std::function<void(bool)> onFullscreenToggle;     // switch the display mode (stores "fullscreen")

private:
    // Whether a player's file number names a file of its own: decimal digits
    // (the number comes from the settings' file, which a hand or a damaged
    // disk may have changed), not the settings' own "0", and not held by a
    // player before it in the list, whose file it is.
    bool OwnsFileNumber(const std::string& player, const std::string& number) const;
    TProfileSection& Section(const std::string& name);
    // The section of that name, ready for the next save to write what is set in it.
    TProfileSection& Writable(const std::string& name);
    void DeleteUserFiles(const std::string& name);
    // Replaces ";" + name + ";" in the player list.
    void ReplaceListEntry(const std::string& name, const std::string& replacement);

    std::map<std::string, std::unique_ptr<TProfileSection>> sections;
    std::string currentUser = "default";
};

// The store, or null before CreateProfileStore.
TProfileStore* ProfileStore();
TProfileStore* CreateProfileStore();
void DestroyProfileStore();
