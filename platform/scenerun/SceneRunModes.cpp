#include "platform/scenerun/SceneRunModes.h"

namespace {
const std::vector<SSceneRunMode> kModes = {
    {"entity", "DESCRIPTION [PICTURES/]",
     "entity elements of a description file in a view over a picture folder", OpenEntityMode},
    {"game", "", "the game's start (logo, main menu) as a first start, from an empty profile folder", OpenGameMode},
};
} // namespace

const std::vector<SSceneRunMode>& SceneRunModes() { return kModes; }

const SSceneRunMode* FindSceneRunMode(const std::string& name)
{
    for (const SSceneRunMode& mode : kModes)
        if (name == mode.name)
            return &mode;
    return nullptr;
}
