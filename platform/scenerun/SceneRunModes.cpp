#include "platform/scenerun/SceneRunModes.h"

namespace {
const std::vector<SSceneRunMode> kModes = {
    {"entity", "DESCRIPTION [PICTURES/]",
     "entity elements of a description file in a view over a picture folder", OpenEntityMode},
    {"dialog", "FOLDER/ [NAME[:PICTURE] | MODEL=KEY[@STYLE]]...",
     "a dialog folder in a dialog fader with those buttons and texts; any command or Escape closes it",
     OpenDialogMode},
    {"animator", "ANIMATOR [PICTURES/]", "an animator file in a window, its first animation started", OpenAnimatorMode},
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
