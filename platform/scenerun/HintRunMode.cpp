// The scene runner's "hint" mode: a view of a description file in a game
// scene whose H key asks for a hint the way the hint button will: something
// to take in the view gets the sparkle; otherwise the graph of linked views
// names the passage towards work and the sparkle flies to that passage's
// entity. P logs the player's "disable_tutor". The view's tutorial (a TUTOR
// element) plays as described.
#include <string>
#include <vector>

#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TWindowManager.h"
#include "platform/scenerun/SceneRunModes.h"
#include "quest/CQuest.h"
#include "quest/LuaMethodBinding.h"
#include "views/CView.h"
#include "views/CViewLinkGraph.h"
#include "views/effects/CHintEffect.h"

namespace {
// The location switch the passages' scripts ask for: in probe mode only
// noted (what the link graph compares), else logged. The quest's own script
// interface brings the real one.
const SScriptGlobal kBenchGlobals[] = {
    {"OpenView", 2, false,
     [](CQuest& q, const std::string* a) {
         if (q.probeMode)
             q.probeLocation = a[0];
         else
             LogEvent("view", "open request %s", a[0].c_str());
         return std::string();
     }},
};

// The entity that is the source of the passage of that name in the view's definition.
CBaseEntity* PassageSource(CQuest& quest, TXmlNode& definition, const std::string& passage)
{
    TXmlNode* links = nullptr;
    definition.RestartChildren();
    while (definition.NextChild(&links)) {
        if (!links->IsName("LINKS"))
            continue;
        TXmlNode* path = nullptr;
        links->RestartChildren();
        while (links->NextChild(&path))
            if (path->IsName("PATH") && path->GetAttribute("name") == passage)
                return quest.FindEntity(path->GetAttribute("source"));
    }
    return nullptr;
}

class THintBench : public CQuest {
public:
    THintBench() { SetName("hint"); }

    void RegisterFunctions(TLuaStatePool* pool, ILuaManager* manager) override
    {
        CQuest::RegisterFunctions(pool, manager);
        RegisterLuaMethods(pool, this, kBenchGlobals, static_cast<int>(std::size(kBenchGlobals)));
    }

    bool OnKey(int key) override
    {
        if (key == 'H') {
            Hint();
        } else if (key == 'P') {
            TProfileStore* store = ProfileStore();
            LogEvent("value", "profile disable_tutor reads %s",
                     store ? store->GetString("disable_tutor", "", store->GetCurrentUser()).c_str() : "(no profile)");
        } else {
            return CQuest::OnKey(key);
        }
        return true;
    }

private:
    void Hint()
    {
        CView* view = GetCurrentView();
        if (!view)
            return;
        probeMode = true;
        if (!view->ShowPickHint(false)) {
            TXmlNode* definition = FindViewDef(view->GetName());
            CViewLinkNode tree(this, definition, "root", nullptr);
            tree.Build();
            const std::string passage = tree.FindPendingView({});
            CBaseEntity* source = definition && !passage.empty() ? PassageSource(*this, *definition, passage) : nullptr;
            if (source)
                AddEffect(new CHintEffect(source));
            else
                LogEvent("talk", "boring");
        }
        probeMode = false;
    }
};
} // namespace

bool OpenHintMode(const std::vector<std::string>& args)
{
    if (args.size() < 2 || args.size() > 3) {
        LogError("scenerun: hint: expected DESCRIPTION NAME [PICTURES/]");
        return false;
    }
    const std::string& description = args[0];
    const std::string& name = args[1];
    std::string folder = args.size() > 2 ? args[2] : FolderOfPath(description) + name + "/";
    if (folder.back() != '/')
        folder += '/';
    if (!ProfileStore())
        CreateProfileStore();
    // Every run starts with the tutorial on, whatever an earlier run's skip stored.
    ProfileStore()->SetString("disable_tutor", "", ProfileStore()->GetCurrentUser());

    auto* quest = new THintBench();
    WindowManager->Show(quest);
    // A tutorial window made while the view was built lies under it until its
    // first update brings it to the front.
    CView* view = OpenDescribedView(*quest, "hint", description, name, folder);
    return view != nullptr;
}
