/*
 * Keeps settings and progress in named sections of typed key-value maps, and mirrors the current
 * player's volumes and mute into SoundLevels(). Setters reach their section through Writable,
 * which reads an existing file in before the first change. Getters look at memory only, so a
 * section that is listed but not yet loaded answers with the caller's default. Volume and mute
 * keys end in the player's name, so their methods depend on currentUser being right before they
 * are called.
 */
#include "engine/data/TProfileStore.h"

#include "engine/data/NumberRead.h"
#include "engine/data/SSoundLevels.h"

#include "engine/data/ProfileFiles.h"
#include "engine/data/SBinary.h"
#include <cstring>

#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"

namespace {

TProfileStore* gProfileStore = nullptr;

const char* const kDefault = "default";

// Returns a pointer so that a stored 0 or "" can be told from a missing key. It points into the
// map and is good only while the entry exists.
template <class Map>
auto FindValue(const Map& map, const std::string& key) -> const typename Map::mapped_type*
{
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

} // namespace

TProfileStore* ProfileStore() { return gProfileStore; }

TProfileStore* CreateProfileStore()
{
    // The pointer is set after the constructor has finished, so code the constructor calls can't
    // reach the new store through ProfileStore(). An earlier store is not freed here; destroy it
    // first.
    gProfileStore = new TProfileStore();
    return gProfileStore;
}

void DestroyProfileStore()
{
    // Deleting the store writes nothing: changes not saved by then are lost.
    delete gProfileStore;
    gProfileStore = nullptr;
}

// Defined here, where SBinary is a complete type, because destroying the owned blocks needs it.
TProfileSection::~TProfileSection() = default;

void TProfileSection::Clear()
{
    ints.clear();
    floats.clear();
    strings.clear();
    binaries.clear();
    // A cleared section counts as clean; the next value set in it goes through the file check in
    // Writable again.
    dirty = false;
}

TProfileStore::TProfileStore()
{
    // Has to come first: it marks the section dirty, so the entries it sets don't send Writable to
    // the files, and a first start has a path entry to work with.
    AddUser(kDefault);
    std::string path = FilePath(kDefault);
    // A save that was cut short may have left only the "bak" or ".new" file, so each of them
    // counts as existing data.
    if (FileExists(path) || FileExists(CompanionPath(path, "bak")) || FileExists(path + ".new")) {
        if (VerifySection(kDefault))
            LoadSection(kDefault);
        else
            Section(kDefault).dirty = true;
    }
    // The player list: ";a;b;" holds a and b; a trailing name without ';' is ignored.
    std::string users = GetString("users", "");
    // Starts behind the leading ';'. For ";a;b;" the ends found are 2 and 4, giving "a" and "b";
    // an empty entry, as in ";;", is skipped. The sections are only created here, not loaded.
    size_t start = 1;
    for (size_t end; start < users.size() && (end = users.find(';', start)) != std::string::npos; start = end + 1)
        if (end > start)
            Section(users.substr(start, end - start));
    std::string current = GetString("cur_user", "");
    SetCurrentUser(current.empty() ? kDefault : current);
    // Once this flag has been saved, later starts skip the folder creation.
    if (GetString("created_datafolder", "").empty()) {
        SetString("created_datafolder", "true");
        CreateProfileDataFolder();
    }
}

TProfileStore::~TProfileStore()
{
    // Compared first, so that destroying one store does not clear the pointer to another.
    if (gProfileStore == this)
        gProfileStore = nullptr;
}

// The section a value is set in, made ready for the next save, which writes
// only dirty sections. A section that was never loaded is clean: when it has
// no file yet (a new player, or one whose data was cleared) it is marked at
// once; when its file exists (a returning player before the game loads the
// section) the file is read in first, so that the save writes the new value
// beside the progress the file holds instead of losing either. A file that
// fails its check is left alone for the profile error screen to report: the
// value then lives in memory only.
TProfileSection& TProfileStore::Writable(const std::string& name)
{
    TProfileSection& section = Section(name);
    // While Reload runs, sections are handed out as they are, with no file read and no dirty mark.
    if (section.dirty || loading)
        return section;
    std::string path = FilePath(name);
    // Without a path there is nothing to read, and the section stays clean, so the value lives in
    // memory only.
    if (path.empty())
        return section;
    if (!FileExists(path) && !FileExists(CompanionPath(path, "bak")) && !FileExists(path + ".new")) {
        section.dirty = true;
        return section;
    }
    if (!VerifySection(name)) {
        LogErrorOnce("profile: section %s does not match its digest; values set in it are not saved", name.c_str());
        return section;
    }
    LoadSection(name);
    return section;
}

TProfileSection* TProfileStore::FindSection(const std::string& name) const
{
    auto it = sections.find(name);
    return it == sections.end() ? nullptr : it->second.get();
}

TProfileSection& TProfileStore::Section(const std::string& name)
{
    // Each section sits behind its own unique_ptr, so a reference returned here survives later
    // insertions, but not the erase in RenameUser or DeleteUser.
    auto& slot = sections[name];
    if (!slot)
        slot = std::make_unique<TProfileSection>(name);
    return *slot;
}

void TProfileStore::SetInt(const std::string& key, int32_t value, const std::string& section)
{
    Writable(section).ints[key] = value;
}

void TProfileStore::SetFloat(const std::string& key, float value, const std::string& section)
{
    Writable(section).floats[key] = value;
}

void TProfileStore::SetString(const std::string& key, const std::string& value, const std::string& section)
{
    Writable(section).strings[key] = value;
}

void TProfileStore::SetBinary(const std::string& key, const void* bytes, uint32_t size, const std::string& section)
{
    auto block = std::make_unique<SBinary>();
    block->WriteBytes(size, bytes);
    block->Rewind();
    Writable(section).binaries[key] = std::move(block);
}

// Takes ownership: the section deletes the block when the key is set again or the section goes
// away, so the caller must not free it. A null block reads back like a missing key.
void TProfileStore::SetBinaryObject(const std::string& key, SBinary* block, const std::string& section)
{
    Writable(section).binaries[key].reset(block);
}

int32_t TProfileStore::GetInt(const std::string& key, int32_t def, const std::string& section) const
{
    const TProfileSection* s = FindSection(section);
    const int32_t* v = s ? FindValue(s->ints, key) : nullptr;
    return v ? *v : def;
}

float TProfileStore::GetFloat(const std::string& key, float def, const std::string& section) const
{
    const TProfileSection* s = FindSection(section);
    const float* v = s ? FindValue(s->floats, key) : nullptr;
    return v ? *v : def;
}

std::string TProfileStore::GetString(const std::string& key, const std::string& def, const std::string& section) const
{
    const TProfileSection* s = FindSection(section);
    const std::string* v = s ? FindValue(s->strings, key) : nullptr;
    return v ? *v : def;
}

// The caller frees the copy with delete[]. A stored but empty block gives a non-null pointer with
// size 0, so null means that there is no such block.
uint8_t* TProfileStore::GetBinary(const std::string& key, uint32_t& size, const std::string& section) const
{
    size = 0;
    SBinary* block = FindBinary(key, section);
    if (!block)
        return nullptr;
    size = block->GetSize();
    auto* copy = new uint8_t[size ? size : 1];
    if (size)
        std::memcpy(copy, block->GetData(), size);
    return copy;
}

// The block stays owned by the section; the pointer ends with the entry, for example when the key
// is set again.
SBinary* TProfileStore::FindBinary(const std::string& key, const std::string& section) const
{
    const TProfileSection* s = FindSection(section);
    if (!s)
        return nullptr;
    auto it = s->binaries.find(key);
    return it == s->binaries.end() ? nullptr : it->second.get();
}

void TProfileStore::AddUser(const std::string& name)
{
    if (!FindSection(name))
        Section(name);
    if (name != kDefault) {
        std::string users = GetString("users", "");
        // The list keeps a ';' on both sides of each name: adding "b" to ";a;" gives ";a;b;". It
        // also works on the bare ";" left after the last player is removed.
        SetString("users", users.empty() ? ";" + name + ";" : users + name + ";");
    } else {
        Section(name).dirty = true;
    }
    // A name that already has a file number keeps it. Otherwise, with the counter at 3 and number
    // 3 taken, the player gets 4 and the counter becomes 5.
    if (GetString(name + "_path", "").empty()) {
        int number = ReadWhole("profile", "users", "user_counter", GetString("user_counter", "0"), {0, 1e9});
        // A counter from an edited or damaged settings file may name a file in use.
        while (name != kDefault && !OwnsFileNumber(name, IntToString(number)))
            ++number;
        SetString(name + "_path", IntToString(number));
        SetString("user_counter", IntToString(number + 1));
    }
}

void TProfileStore::SetCurrentUser(const std::string& name)
{
    // Must be set before the lines below, whose getters and setters build their keys from it.
    // Setting each level to its own stored value looks idle but pushes the new player's settings
    // into SoundLevels().
    currentUser = name;
    SetString("cur_user", name);
    SetMusicLevel(GetMusicLevel());
    SetSoundLevel(GetSoundLevel());
    SetMute(GetMute());
}

void TProfileStore::ReplaceListEntry(const std::string& name, const std::string& replacement)
{
    std::string users = GetString("users", "");
    // Searching with both separators keeps "an" from matching inside "anna". The replacement must
    // bring its own: ";" turns ";a;b;" into ";b;", and ";c;" turns it into ";c;b;".
    size_t at = users.find(";" + name + ";");
    if (at == std::string::npos)
        return;
    users.replace(at, name.size() + 2, replacement);
    SetString("users", users);
}

void TProfileStore::RenameUser(const std::string& oldName, const std::string& newName)
{
    // The section in memory is dropped, not carried over. The new name takes over the old file
    // number below, so the saved data stay in the same file.
    sections.erase(oldName);
    Section(newName);
    ReplaceListEntry(oldName, ";" + newName + ";");
    SetString(newName + "_path", GetString(oldName + "_path", ""));
    SetString(oldName + "_path", "");
    if (oldName != currentUser)
        return;
    // Read while currentUser is still the old name; after the switch the getters would look under
    // the new name's keys.
    float music = GetMusicLevel(), sound = GetSoundLevel();
    bool muted = GetMute();
    SetString("cur_user", newName);
    currentUser = newName;
    SetMusicLevel(music);
    SetSoundLevel(sound);
    SetMute(muted);
    SetString("game_mode_" + newName, GetString("game_mode_" + oldName, ""));
    SetString("game_mode_" + oldName, "0");
}

void TProfileStore::DeleteUser(const std::string& name)
{
    // Goes first, while the "_path" entry with the player's file number is still there.
    DeleteUserFiles(name);
    sections.erase(name);
    ReplaceListEntry(name, ";");
    // Entries are reset to empty or default values, not removed; an empty path makes AddUser
    // assign a fresh number if the name returns.
    SetString(name + "_path", "");
    SetString("game_mode_" + name, "");
    SetInt("mute_" + name, 0);
    SetFloat("sfxlevel_" + name, 1.0f);
    SetFloat("musiclevel_" + name, 1.0f);
    // Saved at once, so that the stored list doesn't go on naming a player whose files are gone.
    SaveSection(kDefault);
}

// The player stays listed and keeps the file number. With the files gone, the next value set marks
// the section dirty and starts a new file at the next save.
void TProfileStore::ClearUserData(const std::string& name)
{
    DeleteUserFiles(name);
    Section(name).Clear();
}

void TProfileStore::DeleteUserFiles(const std::string& name)
{
    std::string path = FilePath(name);
    if (!path.empty())
        DeleteSectionFiles(path);
}

void TProfileStore::Reload()
{
    if (loading)
        return;
    // Guards against a nested Reload and also changes how Writable behaves until it is reset.
    loading = true;
    LoadSection(kDefault);
    if (currentUser != kDefault)
        LoadSection(currentUser);
    loading = false;
}

float TProfileStore::GetMusicLevel() const { return GetFloat("musiclevel_" + currentUser, 1.0f); }

void TProfileStore::SetMusicLevel(float level)
{
    // The level goes to three places: the section for saving, the member, and the shared struct
    // that the sounds read.
    SetFloat("musiclevel_" + currentUser, level);
    musicLevel = level;
    SoundLevels().music = level;
}

float TProfileStore::GetSoundLevel() const { return GetFloat("sfxlevel_" + currentUser, 1.0f); }

void TProfileStore::SetSoundLevel(float level)
{
    SetFloat("sfxlevel_" + currentUser, level);
    soundLevel = level;
    SoundLevels().sound = level;
}

bool TProfileStore::GetMute() const { return GetInt("mute_" + currentUser, 0) != 0; }

void TProfileStore::SetMute(bool on)
{
    SetInt("mute_" + currentUser, on ? 1 : 0);
    mute = on;
    SoundLevels().mute = on;
}

bool TProfileStore::GetBlackBars() const
{
    // Setting and desktop must both agree, so this can return false right after
    // SetBlackBars(true). Without a callback the setting alone decides.
    return GetInt("blackbars", 1) != 0 && (!desktopFitsCanvas || desktopFitsCanvas());
}

void TProfileStore::SetBlackBars(bool on)
{
    SetInt("blackbars", on ? 1 : 0);
    // Called after the value is stored, so a listener that asks GetBlackBars sees the new setting.
    if (onBlackBarsChanged)
        onBlackBarsChanged();
}

bool TProfileStore::GetHardCursor() const { return GetInt("hardcursor", 0) != 0; }

void TProfileStore::SetHardCursor(bool on)
{
    SetInt("hardcursor", on ? 1 : 0);
    if (onHardCursorChanged)
        onHardCursorChanged();
}

bool TProfileStore::GetFullscreen() const { return GetInt("fullscreen", 1) != 0; }

void TProfileStore::SetFullscreen(bool on)
{
    if (on == GetFullscreen())
        return;
    // With a handler installed the value is not stored here; GetFullscreen keeps its old answer
    // until something else sets "fullscreen".
    if (onFullscreenToggle)
        onFullscreenToggle(on);
    else
        SetInt("fullscreen", on ? 1 : 0);
}
