// The scene runner's "hog" mode: the view mode in a game scene whose scripts
// also reach the hidden-object globals, so that a hidden-object view plays
// its tasks through to "OnHogComplete".
#include "engine/script/TLuaStatePool.h"
#include "platform/scenerun/SceneRunModes.h"
#include "quest/CQuest.h"
#include "views/HogScriptGlobals.h"

namespace {
class CHogRunQuest : public CQuest {
public:
    void RegisterFunctions(TLuaStatePool* pool, ILuaManager* manager) override
    {
        CQuest::RegisterFunctions(pool, manager);
        RegisterHogScriptGlobals(pool, this);
    }
};
} // namespace

bool OpenHogMode(const std::vector<std::string>& args)
{
    return OpenViewModeIn(args, [] { return new CHogRunQuest(); });
}
