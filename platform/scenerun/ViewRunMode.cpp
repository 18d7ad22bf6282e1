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
#include "views/effects/CQuestTalk.h"

namespace {
// Every element with a name, at the top of the file or one level below it
// (a quest file lists its views under one root element), becomes a view
// definition of the scene.
void DefineViews(TXmlNode& root, CQuest& quest, int depth = 0)
{
    TXmlNode* child = nullptr;
    root.RestartChildren();
    while (root.NextChild(&child)) {
        const std::string name = child->GetAttribute("name");
        if (!name.empty())
            quest.AddViewDef(name, *child);
        else if (depth == 0)
            DefineViews(*child, quest, depth + 1);
    }
}

// Takes the view's entity of that id into the hand, with the "apply" cursor.
bool Hold(CQuest& quest, CView& view, const std::string& id)
{
    std::unique_ptr<CBaseEntity> entity = view.DetachEntity(view.FindEntity(id));
    if (!entity) {
        LogError("scenerun: view: %s holds no entity %s to hold", view.GetName().c_str(), id.c_str());
        return false;
    }
    quest.TakeIntoHand(std::move(entity));
    if (CursorManager)
        CursorManager->SetCursorMode("apply");
    LogEvent("hand", "%s held", id.c_str());
    return true;
}
} // namespace

bool OpenViewMode(const std::vector<std::string>& args)
{
    std::vector<std::string> plain, holds;
    for (const std::string& arg : args) {
        if (arg.rfind("hold=", 0) == 0)
            holds.push_back(arg.substr(5));
        else
            plain.push_back(arg);
    }
    if (plain.size() < 2 || plain.size() > 3) {
        LogError("scenerun: view: expected DESCRIPTION NAME [PICTURES/] [hold=ID]");
        return false;
    }
    const std::string& description = plain[0];
    const std::string& name = plain[1];
    std::string folder = plain.size() > 2 ? plain[2] : FolderOfPath(description) + name + "/";
    if (folder.back() != '/')
        folder += '/';

    auto* quest = new CQuest();
    WindowManager->Show(quest);
    TXmlNode root;
    LoadXmlNode(description, root);
    DefineViews(root, *quest);
    TXmlNode* definition = quest->FindViewDef(name);
    if (!definition) {
        LogError("scenerun: view: %s defines no view %s", description.c_str(), name.c_str());
        return false;
    }
    quest->AddAsset(name, AssetManager()->GetLayers(folder));
    CView* view = quest->CreateView(*definition);
    if (!view) {
        LogError("scenerun: view: %s is a %s, which the view factory does not make yet", name.c_str(),
                 definition->GetName().c_str());
        return false;
    }
    // The remark line the HUD bar will hold, drawn over the scene.
    quest->AddEffect(new CQuestTalk());
    quest->SetCurrentView(view);
    quest->AddChild(view);
    for (const std::string& id : holds)
        if (!Hold(*quest, *view, id))
            return false;
    LogEvent("note", "%s: view %s with %zu entities over the pictures of %s", description.c_str(), name.c_str(),
             view->GetEntities().size(), folder.c_str());
    view->OnOpen();
    return true;
}
