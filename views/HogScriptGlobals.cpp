#include "views/HogScriptGlobals.h"

#include <iterator>

#include "engine/util/EventLog.h"
#include "quest/CQuest.h"
#include "quest/LuaMethodBinding.h"
#include "scene/entities/CHogItem.h"
#include "scene/entities/CVisual.h"
#include "views/CHogView.h"

namespace {
std::string None() { return std::string(); }

const LuaMethodBinding kHogScriptGlobals[] = {
    {"SetAnimation", 2, false,
     [](CQuest& q, const std::string* a) { return SetEntityAnimation(q, a[0], a[1]), None(); }},
    {"AddHogTask", 1, false, [](CQuest& q, const std::string* a) { return AddHogTask(q, a[0]), None(); }},
    {"GetCurHog", 0, true, [](CQuest& q, const std::string*) { return CurrentHogTask(q); }},
    {"Collect", 1, false, [](CQuest& q, const std::string* a) { return CollectHogItem(q, a[0]), None(); }},
};
} // namespace

void RegisterHogScriptGlobals(TLuaStatePool* pool, CQuest* scene)
{
    RegisterLuaMethods(pool, scene, kHogScriptGlobals, static_cast<int>(std::size(kHogScriptGlobals)));
}

void SetEntityAnimation(CQuest& quest, const std::string& id, const std::string& animation)
{
    if (quest.probeMode)
        return;
    auto* entity = SafeCast<CEntity>(quest.FindEntity(id));
    if (!entity || !entity->GetVisual())
        return;
    entity->GetVisual()->PlayAnimation(animation);
    entity->SetValue("animation", animation);
    LogEvent("value", "%s.animation = %s", id.c_str(), animation.c_str());
    if (auto* item = SafeCast<CHogItem>(entity))
        item->MarkFound();
}
