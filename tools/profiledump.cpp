// Prints a player's saved profile as readable text: the section "default"
// and each player's section with its values and blocks (PANEL, MESSAGES,
// EVENT_MANAGER, saved views ...) printed as XML. Reads the profile folder
// of $XDG_DATA_HOME as the game does (finishing or undoing an interrupted
// save first, as the game's next start would), or one section file given by
// path, read as it stands.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/ProfileDump.h"
#include "engine/data/ProfileFiles.h"
#include "engine/data/SBinary.h"
#include "engine/data/TProfileStore.h"

namespace {
const char* const kUsage =
    "usage: profiledump [PLAYER...]     the section \"default\" and the named players\n"
    "                                   (every listed player when none is named)\n"
    "       profiledump --file N.set    one section file as it stands\n";

int DumpFile(const std::string& path)
{
    SBinary bytes;
    if (!bytes.LoadFromFile(path, false)) {
        std::fprintf(stderr, "profiledump: cannot open %s\n", path.c_str());
        return 1;
    }
    TProfileSection section(path);
    const bool whole = ReadSectionRecords(bytes.GetData(), bytes.GetSize(), section);
    std::fputs(DumpProfileSection(section).c_str(), stdout);
    if (!whole) {
        std::fprintf(stderr, "profiledump: %s is damaged: the records before the damage are shown\n", path.c_str());
        return 1;
    }
    return 0;
}

int DumpStore(std::vector<std::string> players)
{
    TProfileStore* store = CreateProfileStore();
    int result = 0;
    if (players.empty())
        players = SplitUserList(store->GetString("users", ""));
    if (TProfileSection* section = store->FindSection("default"))
        std::fputs(DumpProfileSection(*section).c_str(), stdout);
    for (const std::string& player : players) {
        if (!store->FindSection(player)) {
            std::fprintf(stderr, "profiledump: no player %s\n", player.c_str());
            result = 1;
            continue;
        }
        if (!store->LoadSection(player)) {
            std::fprintf(stderr, "profiledump: the profile of %s is damaged\n", player.c_str());
            result = 1;
        }
        std::fputs(DumpProfileSection(*store->FindSection(player)).c_str(), stdout);
    }
    DestroyProfileStore();
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--file")
        return DumpFile(args[1]);
    for (const std::string& arg : args)
        if (arg.empty() || arg[0] == '-') {
            std::fputs(kUsage, stderr);
            return 2;
        }
    return DumpStore(args);
}
