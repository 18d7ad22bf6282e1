// The scene runner's "animated" mode: the view mode inside a game scene whose
// demo views play animated entities and move stage containers through the
// game's own script globals, with one more global, ReloadView, which saves the
// current view and builds it again from its save.
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "platform/scenerun/SceneRunModes.h"
#include "quest/CQuest.h"
#include "quest/LuaMethodBinding.h"
#include "scene/entities/CStageContainer.h"
#include "views/CView.h"

namespace {
std::string None() { return std::string(); }

// A game scene that rebuilds its current view from a save between frames.
class CAnimatedRunScene : public CQuest {
public:
    void RegisterFunctions(TLuaStatePool* pool, ILuaManager* manager) override;
    void Update(float dt) override
    {
        if (reloadAsked) {
            reloadAsked = false;
            Reload();
        }
        CQuest::Update(dt);
    }
    bool reloadAsked = false;

private:
    void Reload();
};

const SScriptGlobal kReloadGlobals[] = {
    {"ReloadView", 0, false,
     [](CQuest& q, const std::string*) {
         if (!q.probeMode)
             static_cast<CAnimatedRunScene&>(q).reloadAsked = true;
         return None();
     }},
};

void CAnimatedRunScene::RegisterFunctions(TLuaStatePool* pool, ILuaManager* manager)
{
    CQuest::RegisterFunctions(pool, manager);
    RegisterLuaMethods(pool, this, kReloadGlobals, static_cast<int>(std::size(kReloadGlobals)));
}

void CAnimatedRunScene::Reload()
{
    CView* old = GetCurrentView();
    if (!old)
        return;
    TXmlNode saved(old->GetKind() == "LIFT" ? "LIFT" : "VIEW");
    old->Save(saved);
    saved.Flush();
    const std::string name = old->GetName();
    RemoveChild(old);
    delete old;
    CView* view = CreateView(saved);
    if (!view) {
        LogError("scenerun: animated: the save of %s builds no view", name.c_str());
        return;
    }
    SetCurrentView(view);
    auto* stages = SafeCast<CStageContainer>(view->FindEntity("stages"));
    LogEvent("view", "%s rebuilt from its save%s%s", name.c_str(), stages ? " at stage " : "",
             stages ? stages->GetValue("cur_stage").c_str() : "");
}
} // namespace

bool OpenAnimatedMode(const std::vector<std::string>& args)
{
    return OpenViewInScene(new CAnimatedRunScene(), args) != nullptr;
}
