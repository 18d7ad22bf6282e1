// The scene runner's "game" mode: the game's own start, as the program makes
// it (the logo over the main-menu scene), from an empty profile folder, so
// that every run is a first start: the name entry, the player screens, the
// game scene and the way back to the menu play as a new player sees them.
// "game resume" starts the same way on the profile files an earlier run left
// in the run's profile folder: the program started again after a quit.
// Key F in the game scene plays the game's final film, "drevo_final", as the
// quest's script command ShowFilm does; its end brings the main menu with the
// credits and clears the player.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/IGameFlow.h"
#include "engine/data/ProfileFiles.h"
#include "engine/data/TProfileStore.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TWindowManager.h"
#include "platform/scenerun/SceneRunModes.h"
#include "quest/CGameFlow.h"
#include "quest/CQuest.h"
#include "quest/Menu.h"

namespace {

// The game's side of the shell for the rest of the run (the program keeps its own on its stack).
CGameFlow& RunGameFlow()
{
    static CGameFlow flow;
    return flow;
}

// The final film over the game scene, with the demo's second cut-scene as its picture.
bool FinalFilmKey(const std::string& key)
{
    auto* quest = key == "F" && WindowManager ? SafeCast<CQuest>(WindowManager->TopWindow()) : nullptr;
    if (!quest || SafeCast<Menu>(quest))
        return false;
    quest->ShowFilm("drevo_final", "video/cut_b", "");
    return true;
}

} // namespace

bool StartWithEmptyProfiles(const char* mode)
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::string folder = ProfileDataFolder();
    if (!xdg || !*xdg || folder.rfind(std::string(xdg) + "/", 0) != 0) {
        LogError("scenerun: %s: the profile folder %s is not the run's own", mode, folder.c_str());
        return false;
    }
    DestroyProfileStore();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (ec) {
        LogError("scenerun: %s: can't empty %s: %s", mode, folder.c_str(), ec.message().c_str());
        return false;
    }
    CreateProfileStore();
    return true;
}

bool OpenGameMode(const std::vector<std::string>& args)
{
    const bool resume = args.size() == 1 && args[0] == "resume";
    if (!args.empty() && !resume) {
        LogError("scenerun: game: expected no arguments or \"resume\"");
        return false;
    }
    if (resume) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const std::string folder = ProfileDataFolder();
        if (!xdg || !*xdg || folder.rfind(std::string(xdg) + "/", 0) != 0) {
            LogError("scenerun: game: the profile folder %s is not the run's own", folder.c_str());
            return false;
        }
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) {
            LogError("scenerun: game resume: %s holds no profiles of an earlier run", folder.c_str());
            return false;
        }
    } else if (!StartWithEmptyProfiles("game")) {
        return false;
    }
    CGameFlow& flow = RunGameFlow();
    GameFlow = &flow;
    WindowManager->SetFaderClass(flow.FaderClassId());
    flow.CreateStartWindows();
    SceneRunKeyHook = FinalFilmKey;
    LogEvent("view", resume ? "open game (start on the saved profiles)" : "open game (first start)");
    return true;
}
