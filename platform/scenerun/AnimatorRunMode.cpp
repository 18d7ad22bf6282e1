// The scene runner's "animator" mode: one animator file as the content of a
// plain window, its first animation started, as a dialog or a dynamic object
// shows it.
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TWindow.h"
#include "engine/window/TWindowManager.h"
#include "platform/scenerun/SceneRunModes.h"

bool OpenAnimatorMode(const std::vector<std::string>& args)
{
    if (args.empty() || args.size() > 2) {
        LogError("scenerun: animator: expected ANIMATOR [PICTURES/]");
        return false;
    }
    auto* window = new TWindow();
    window->SetName(args[0]);
    window->LoadAnimator(args[0], args.size() > 1 ? AssetManager()->GetLayers(args[1]) : nullptr);
    CAnimator& animator = window->animator;
    if (animator.GetModelCount() == 0) {
        LogError("scenerun: animator: %s holds no models", args[0].c_str());
        delete window;
        return false;
    }
    if (!animator.GetAnimations().empty())
        animator.SetAnimation(animator.GetAnimations().begin()->first);
    WindowManager->Show(window);
    LogEvent("view", "open %s (%d models)", args[0].c_str(), animator.GetModelCount());
    return true;
}
