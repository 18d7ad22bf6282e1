// The scene runner's "view" mode: one view of a description file, made by the
// game scene's view factory and opened as its current view, with the remark
// line over it and, on request, an entity of the view in the hand.
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TWindowManager.h"
#include "platform/scenerun/SceneRunModes.h"
#include "quest/CQuest.h"
#include "scene/entities/CBaseEntity.h"
#include "views/CView.h"

// Every element with a name, at the top of the file or one level below it
// (a quest file lists its views under one root element), becomes a view
// definition of the scene.
void DefineQuestViews(TXmlNode& root, CQuest& quest, int depth)
{
    TXmlNode* child = nullptr;
    root.RestartChildren();
    while (root.NextChild(&child)) {
        const std::string name = child->GetAttribute("name");
        if (!name.empty())
            quest.AddViewDef(name, *child);
        else if (depth == 0)
            DefineQuestViews(*child, quest, depth + 1);
    }
}

CView* OpenDescribedView(CQuest& quest, const char* mode, const std::string& description, const std::string& name,
                         const std::string& folder)
{
    TXmlNode root;
    LoadXmlNode(description, root);
    DefineQuestViews(root, quest);
    TXmlNode* definition = quest.FindViewDef(name);
    if (!definition) {
        LogError("scenerun: %s: %s defines no view %s", mode, description.c_str(), name.c_str());
        return nullptr;
    }
    quest.AddAsset(name, AssetManager()->GetLayers(folder));
    CView* view = quest.CreateView(*definition);
    if (!view) {
        LogError("scenerun: %s: %s is a %s, which the view factory does not make yet", mode, name.c_str(),
                 definition->GetName().c_str());
        return nullptr;
    }
    // Opens the view under the panel it takes (the hidden-object panel for a HOG element).
    quest.SetCurrentView(view);
    return view;
}

namespace {
// Takes the view's entity of that id into the hand, with the "apply" cursor.
bool Hold(CQuest& quest, CView& view, const std::string& id)
{
    std::unique_ptr<CBaseEntity> entity = view.DetachEntity(view.FindEntity(id));
    if (!entity) {
        LogError("scenerun: view: %s holds no entity %s to hold", view.GetName().c_str(), id.c_str());
        return false;
    }
    if (std::unique_ptr<CBaseEntity> refused = quest.TakeIntoHand(std::move(entity))) {
        view.AddEntity(refused.release());
        return false;
    }
    if (CursorManager)
        CursorManager->SetCursorMode("apply");
    LogEvent("hand", "%s held", id.c_str());
    return true;
}
} // namespace

bool OpenViewMode(const std::vector<std::string>& args) { return OpenViewInScene(new CQuest(), args) != nullptr; }

CView* OpenViewInScene(CQuest* quest, const std::vector<std::string>& args)
{
    // Shown first: the window manager owns the scene from here, whatever follows.
    WindowManager->Show(quest);
    std::vector<std::string> plain, holds;
    for (const std::string& arg : args) {
        if (arg.rfind("hold=", 0) == 0)
            holds.push_back(arg.substr(5));
        else
            plain.push_back(arg);
    }
    if (plain.size() < 2 || plain.size() > 3) {
        LogError("scenerun: view: expected DESCRIPTION NAME [PICTURES/] [hold=ID]");
        return nullptr;
    }
    const std::string& description = plain[0];
    const std::string& name = plain[1];
    const std::string folder = ViewPictureFolder(plain);
    CView* view = OpenDescribedView(*quest, "view", description, name, folder);
    if (!view)
        return nullptr;
    for (const std::string& id : holds)
        if (!Hold(*quest, *view, id))
            return nullptr;
    LogEvent("note", "%s: view %s with %zu entities over the pictures of %s", description.c_str(), name.c_str(),
             view->GetEntities().size(), folder.c_str());
    return view;
}
