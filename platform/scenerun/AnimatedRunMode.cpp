// The scene runner's "animated" mode: the view mode inside a game scene that
// adds the script globals which play animated entities and move stage
// containers, so that demo views drive them from their own scripts, and
// ReloadView, which saves the current view and builds it again from its save.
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
#include "scene/entities/CComplexAnimEntity.h"
#include "scene/entities/CStageContainer.h"
#include "views/CView.h"

namespace {
std::string None() { return std::string(); }

CAnimEntity* Animated(CQuest& q, const std::string& id)
{
    CAnimEntity* e = SafeCast<CAnimEntity>(q.FindEntity(id));
    if (!e)
        LogError("scenerun: animated: no animated entity %s", id.c_str());
    return e;
}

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

const SScriptGlobal kAnimationGlobals[] = {
    {"Animate", 1, false,
     [](CQuest& q, const std::string* a) {
         if (CAnimEntity* e = q.probeMode ? nullptr : Animated(q, a[0]))
             e->BeginAnimation();
         return None();
     }},
    {"NextAnim", 2, false,
     [](CQuest& q, const std::string* a) {
         if (CAnimEntity* e = q.probeMode ? nullptr : Animated(q, a[0])) {
             e->PlayAnimation(a[1]);
             e->BeginAnimation();
         }
         return None();
     }},
    {"StopAnim", 1, false,
     [](CQuest& q, const std::string* a) {
         if (CAnimEntity* e = q.probeMode ? nullptr : Animated(q, a[0]))
             e->StopLoop(false);
         return None();
     }},
    {"MoveLift", 2, false,
     [](CQuest& q, const std::string* a) {
         auto* stages = q.probeMode ? nullptr : SafeCast<CStageContainer>(q.FindEntity(a[0]));
         if (stages)
             stages->MoveToStage(a[1]);
         return None();
     }},
    {"ShowAnimItem", 3, false,
     [](CQuest& q, const std::string* a) {
         if (auto* e = q.probeMode ? nullptr : SafeCast<CComplexAnimEntity>(q.FindEntity(a[0])))
             e->SetObjectVisible(a[1], a[2]);
         return None();
     }},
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
    RegisterLuaMethods(pool, this, kAnimationGlobals, static_cast<int>(std::size(kAnimationGlobals)));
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
