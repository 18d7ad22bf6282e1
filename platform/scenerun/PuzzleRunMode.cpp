// The scene runner's "puzzle" mode: a puzzle view opened as the view mode
// opens one, in a scene whose scripts also reach the puzzle globals, with the
// puzzle hint panel the scene draws over the view.
#include <string>
#include <vector>

#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TRandom.h"
#include "platform/scenerun/SceneRunModes.h"
#include "quest/CQuest.h"
#include "views/CMiniGame.h"

bool OpenPuzzleMode(const std::vector<std::string>& args)
{
    // Every run starts with no record of an earlier completion burst.
    if (!StartWithEmptyProfiles("puzzle"))
        return false;
    auto* quest = new CQuest();
    // seed=N: whatever drew random numbers before, a puzzle that shuffles itself starts the same way.
    std::vector<std::string> viewArgs;
    for (const std::string& arg : args)
        if (arg.rfind("seed=", 0) == 0)
            EngineSrand(static_cast<uint32_t>(StringToInt(arg.substr(5))));
        else
            viewArgs.push_back(arg);
    CView* view = OpenViewInScene(quest, viewArgs);
    if (!view)
        return false;
    auto* game = SafeCast<CMiniGame>(view);
    if (!game) {
        LogError("scenerun: puzzle: %s is a %s view, not a puzzle", view->GetName().c_str(), view->GetKind().c_str());
        return false;
    }
    // The close-up's fader shows the rules of a started, unsolved puzzle as it comes on top.
    if (game->IsInit() && !game->IsDone())
        game->ShowHint();
    return true;
}
