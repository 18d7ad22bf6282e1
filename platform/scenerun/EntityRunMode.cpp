// The scene runner's "entity" mode: entity elements of a description file in
// a view of their own, inside a game scene, as the view factory would make them.
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TWindowManager.h"
#include "platform/scenerun/SceneRunModes.h"
#include "quest/CQuest.h"
#include "views/CView.h"

namespace {
// "demo/entities/scene.xml" -> "scene".
std::string BaseName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.find('.'));
}
} // namespace

bool OpenEntityMode(const std::vector<std::string>& args)
{
    if (args.empty() || args.size() > 2) {
        LogError("scenerun: entity: expected DESCRIPTION [PICTURES/]");
        return false;
    }
    const std::string& description = args[0];
    std::string folder = args.size() > 1 ? args[1] : FolderOfPath(description);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    TXmlNode root;
    LoadXmlNode(description, root);
    const std::string name = BaseName(description);

    auto* quest = new CQuest();
    quest->AddAsset(name, AssetManager()->GetLayers(folder));
    TXmlNode viewElement("VIEW");
    viewElement.AddAttribute("name", name);
    viewElement.AddAttribute("type", "base");
    viewElement.Flush();
    auto* view = new CView(viewElement, quest);
    int made = 0;
    TXmlNode* child = nullptr;
    while (root.NextChild(&child)) {
        size_t before = view->GetEntities().size();
        view->CreateEntity(*child);
        if (view->GetEntities().size() == before)
            LogError("scenerun: entity: %s makes no entity here", child->GetName().c_str());
        else
            ++made;
    }
    view->SortEntities();
    quest->AddLoadedView(view);
    WindowManager->Show(quest);
    // Opens the view and makes it a child window of the scene.
    quest->SetCurrentView(view);
    if (made == 0) {
        LogError("scenerun: entity: %s holds no entity elements", description.c_str());
        return false;
    }
    LogEvent("note", "%s: %d entities over the pictures of %s", description.c_str(), made, folder.c_str());
    return true;
}
