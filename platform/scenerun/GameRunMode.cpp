// The scene runner's "game" mode: the game's own start, as the program makes
// it (the logo over the main-menu scene), from an empty profile folder, so
// that every run is a first start: the name entry, the player screens, the
// game scene and the way back to the menu play as a new player sees them.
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

namespace {

// The game's side of the shell for the rest of the run (the program keeps its own on its stack).
CGameFlow& RunGameFlow()
{
    static CGameFlow flow;
    return flow;
}

// Empties the run's profile folder and starts a new profile store on it. Only
// a folder below XDG_DATA_HOME, which the runner points into its output
// folder, is ever removed.
bool StartWithEmptyProfiles()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::string folder = ProfileDataFolder();
    if (!xdg || !*xdg || folder.rfind(std::string(xdg) + "/", 0) != 0) {
        LogError("scenerun: game: the profile folder %s is not the run's own", folder.c_str());
        return false;
    }
    DestroyProfileStore();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (ec) {
        LogError("scenerun: game: can't empty %s: %s", folder.c_str(), ec.message().c_str());
        return false;
    }
    CreateProfileStore();
    return true;
}

} // namespace

bool OpenGameMode(const std::vector<std::string>& args)
{
    if (!args.empty()) {
        LogError("scenerun: game: takes no arguments");
        return false;
    }
    if (!StartWithEmptyProfiles())
        return false;
    CGameFlow& flow = RunGameFlow();
    GameFlow = &flow;
    WindowManager->SetFaderClass(flow.FaderClassId());
    flow.CreateStartWindows();
    LogEvent("view", "open game (first start)");
    return true;
}
