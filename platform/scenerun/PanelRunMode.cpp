// The scene runner's "panel" mode: a test quest of one view with the game's
// inventory panel at the bottom of the canvas. The quest's script (the
// description's top-level SCRIPT, its function OnLoad run once) and the
// entities' scripts put items into the strip with AddItem(id); the keys Down
// and Up slide the panel out and in, Delete removes the first place of the
// strip. Left alone, the panel hides itself as in the game.
#include <memory>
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
#include "quest/CActivePanel.h"
#include "quest/CQuest.h"
#include "quest/CQuestPanel.h"
#include "quest/TPanel.h"
#include "scene/entities/CEntity.h"
#include "views/CView.h"

namespace {
// Virtual-key codes of the keys the mode answers.
constexpr int kKeyUp = 0x26;
constexpr int kKeyDown = 0x28;
constexpr int kKeyDelete = 0x2E;

// The game scene of the mode: its own inventory panel, slid and emptied by keys.
class TPanelRunQuest : public CQuest {
public:
    bool OnKey(int key) override;
};

bool TPanelRunQuest::OnKey(int key)
{
    CQuestPanel* panel = GetInventoryPanel();
    CActivePanel* strip = panel ? panel->GetStrip() : nullptr;
    if (!strip)
        return CQuest::OnKey(key);
    switch (key) {
    case kKeyDown: panel->SlideOut(); return true;
    case kKeyUp: panel->SlideIn(); return true;
    case kKeyDelete:
        if (TPanel::IPlaceMover* first = strip->GetStrip()->Front())
            strip->RemoveItem(first->GetName(), nullptr);
        return true;
    default: return CQuest::OnKey(key);
    }
}

// The first top-level element of that name, or null.
TXmlNode* FindTop(TXmlNode& root, const std::string& name)
{
    root.RestartChildren();
    TXmlNode* child = nullptr;
    while (root.NextChild(&child))
        if (child->IsName(name))
            return child;
    return nullptr;
}

} // namespace

bool OpenPanelMode(const std::vector<std::string>& args)
{
    if (args.empty() || args.size() > 2) {
        LogError("scenerun: panel: expected DESCRIPTION [PICTURES/]");
        return false;
    }
    std::string folder = args.size() > 1 ? args[1] : FolderOfPath(args[0]);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    TXmlNode root;
    LoadXmlNode(args[0], root);
    TXmlNode* script = FindTop(root, "SCRIPT");
    const std::string scriptText = script ? script->GetContent() : std::string();
    // Last: a found element stays valid only until the next walk of the children.
    TXmlNode* viewElement = FindTop(root, "VIEW");
    if (!viewElement) {
        LogError("scenerun: panel: %s holds no VIEW element", args[0].c_str());
        return false;
    }

    auto* quest = new TPanelRunQuest();
    TLayeredImage* pictures = AssetManager()->GetLayers(folder);
    quest->AddAsset(viewElement->GetAttribute("name"), pictures);
    // The collectors' results take their pictures from the same sheet.
    quest->AddAsset("icon", pictures);
    auto* view = new CView(*viewElement, quest);
    quest->AddLoadedView(view);
    quest->SetCurrentView(view);
    quest->AddChild(view);
    // The panel stays over the view.
    if (CQuestPanel* panel = quest->GetInventoryPanel())
        panel->BringToFront();
    WindowManager->Show(quest);
    LogEvent("view", "open %s with the inventory panel", view->GetName().c_str());
    view->OnOpen();
    if (!scriptText.empty()) {
        quest->SetScriptText(scriptText);
        quest->RunGlobal("OnLoad", "", "");
    }
    return true;
}
