// Feeds a whole profile folder to the profile store: the section files of
// "default" and of several players, their digests, the backups that saves
// leave (completed or cut short) and the marker "nosave.txt". The input holds
// one file a line, "<name><TAB><hex digits>" (other characters among the
// digits are skipped); a name led by "+" is a section file written with its
// digest, as a completed save leaves it. The store is made over the folder as
// at start-up; then each listed player in turn (at most eight) is made current
// and, when its files verify, reloaded with "default" (Reload), as a game
// start does, and saved. The rules that must hold whatever came in: a section
// file lies in the data folder and belongs to one section, and what was
// loaded saves and loads again to the same sections.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/data/ProfileFiles.h"
#include "engine/data/TProfileStore.h"
#include "screens/menus/CChoosePlayer.h"
#include "tests/fuzz/FuzzHeadless.h"
#include "tests/fuzz/FuzzReach.h"
#include "tests/fuzz/QuestFuzz.h"

namespace {
constexpr size_t kMaxFiles = 24;
constexpr size_t kMaxPlayers = 8;

bool PlainFileName(const std::string& name)
{
    if (name.empty() || name.size() > 40 || name[0] == '.')
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
            return false;
    return true;
}

// The input's files, written into the emptied data folder.
void WriteFolder(const std::string& text)
{
    const std::filesystem::path folder = ProfileDataFolder();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    size_t files = 0;
    for (const std::string& line : SplitText(text, '\n')) {
        const size_t tab = line.find('\t');
        std::string name = line.substr(0, tab);
        const bool signed_ = !name.empty() && name[0] == '+';
        if (signed_)
            name.erase(0, 1);
        if (tab == std::string::npos || !PlainFileName(name) || ++files > kMaxFiles)
            continue;
        const std::string bytes = FromHex(line.substr(tab + 1), true);
        if (signed_ && name.size() > 4 && name.compare(name.size() - 4, 4, ".set") == 0)
            WriteSectionFiles((folder / name).string(), std::vector<uint8_t>(bytes.begin(), bytes.end()));
        else
            std::ofstream(folder / name, std::ios::binary) << bytes;
    }
}

// The records of a section as its file holds them; empty when there is none.
std::vector<uint8_t> Records(const std::string& name)
{
    std::vector<uint8_t> bytes;
    if (const TProfileSection* section = ProfileStore()->FindSection(name))
        WriteSectionRecords(*section, bytes);
    return bytes;
}

// Every section file lies in the data folder, and no two sections share one.
void CheckFiles(const std::set<std::string>& sections)
{
    const std::filesystem::path folder = std::filesystem::path(ProfileDataFolder()).lexically_normal();
    std::set<std::string> files;
    for (const std::string& name : sections) {
        const std::string path = ProfileStore()->FilePath(name);
        if (path.empty())
            continue;
        const std::filesystem::path file = std::filesystem::path(path).lexically_normal();
        if (file.parent_path() != folder || !files.insert(file.string()).second)
            __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool once = [] {
        UseFuzzProfileFolder(EnterFuzzWorkFolder("profilefolder"));
        return true;
    }();
    (void)once;
    WriteFolder(std::string(reinterpret_cast<const char*>(data), size));
    TProfileStore* store = CreateProfileStore();
    std::vector<std::string> players = ParsePlayerList(store->GetString("users", ""));
    if (players.size() > kMaxPlayers)
        players.resize(kMaxPlayers);
    std::set<std::string> sections(players.begin(), players.end());
    sections.insert("default");
    CheckFiles(sections);
    for (const std::string& player : players) {
        store->SetCurrentUser(player);
        if (!store->VerifySection(player))
            continue;
        store->Reload();
        CheckFiles(sections);
        const std::vector<uint8_t> loaded = Records(player), settings = Records("default");
        FuzzReached(loaded.size() + settings.size());
        store->SaveAll(true);
        store->Reload();
        if (Records(player) != loaded || Records("default") != settings)
            __builtin_trap();
    }
    DestroyProfileStore();
    return 0;
}
