// The scene runner's "panel" mode: a test quest of one view with an inventory
// panel at the bottom of the canvas. The quest's script (the description's
// top-level SCRIPT, its function OnLoad run once) and the entities' scripts
// put items into the strip with AddItem(id); the keys Down and Up slide the
// panel out and in, Delete removes the first place of the strip.
#include <memory>
#include <string>
#include <vector>

#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/render/TRender.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TWindowManager.h"
#include "platform/scenerun/SceneRunModes.h"
#include "quest/CActivePanel.h"
#include "quest/CQuest.h"
#include "quest/IPanel.h"
#include "quest/LuaMethodBinding.h"
#include "quest/TPanel.h"
#include "scene/entities/CEntity.h"
#include "views/CView.h"

namespace {
// Virtual-key codes of the keys the mode answers.
constexpr int kKeyUp = 0x26;
constexpr int kKeyDown = 0x28;
constexpr int kKeyDelete = 0x2E;
// The strip's area and its clip inside the panel picture "panel_back".
constexpr int kAreaInset = 75, kAreaTop = 45, kAreaBottom = 110;
const TRect kClip(68, 38, 572, 116);

// An inventory panel on the picture's layer "panel_back", its strip clipped to
// the dark plate of the picture.
class TRunPanel : public IPanel {
public:
    TRunPanel(CQuest* owner, TLayeredImage* pictures) : clip(new TClipper())
    {
        quest = owner;
        SetName("panel");
        LoadMoveAnimation("effects/panel_move.xml");
        const TLayerItem* layer = pictures ? pictures->FindLayer("panel_back") : nullptr;
        SetRect(layer ? layer->GetRect() : TRect(320, 638, 960, 768));
        UpdateRects();
        const int w = rect.Width(), h = rect.Height();
        if (layer) {
            auto* back = new CSpriteAnimModel(&animator, "back", true, false);
            animator.layeredImage = pictures;
            ApplyLayer(*layer, *back);
            back->pos.Set(TVec2(static_cast<float>(w / 2), static_cast<float>(h / 2)));
            animator.AddModelBack(back);
        }
        auto area = std::make_unique<CActivePanel>(this);
        area->SetRect(kAreaInset, kAreaTop, w - kAreaInset, kAreaBottom);
        strip = area.get();
        collectPanel = std::move(area);
        clip->SetRect(kClip);
        AddChild(clip);
        BuildMoveAnimation();
        shownRect = hotZone = absRect;
        shown = true;
    }

    void Notify(const std::string&) override {}

    void Draw() override
    {
        animator.Render();
        if (RenderContext)
            RenderContext->PushState();
        clip->ApplyClip();
        strip->Draw();
        if (RenderContext)
            RenderContext->PopState();
    }

    CActivePanel* strip;

private:
    TClipper* clip;  // a child window: owned by the window tree
};

// The game scene of the mode: the script interface plus AddItem.
class TPanelRunQuest : public CQuest {
public:
    void RegisterFunctions(TLuaStatePool* pool, ILuaManager* manager) override;
    bool OnKey(int key) override;
    // The entity leaves its view for its place in the strip.
    void AddItem(const std::string& id);

    TRunPanel* panel = nullptr;
};

std::string AddItemGlobal(CQuest& scene, const std::string* args)
{
    static_cast<TPanelRunQuest&>(scene).AddItem(args[0]);
    return std::string();
}

const LuaMethodBinding kPanelGlobals[] = {{"AddItem", 1, false, AddItemGlobal}};

void TPanelRunQuest::RegisterFunctions(TLuaStatePool* pool, ILuaManager* manager)
{
    CQuest::RegisterFunctions(pool, manager);
    RegisterLuaMethods(pool, this, kPanelGlobals, static_cast<int>(std::size(kPanelGlobals)));
}

void TPanelRunQuest::AddItem(const std::string& id)
{
    // A probe (the cursor asking what a click would do) only learns that the click takes something.
    probeTaken = "true";
    if (probeMode)
        return;
    auto* entity = SafeCast<CEntity>(FindEntity(id));
    IView* view = entity ? entity->GetOwner() : nullptr;
    if (!view || !panel || !panel->strip->AddItem(entity))
        return;
    std::unique_ptr<CBaseEntity> owned = view->DetachEntity(entity);
    if (!owned)
        return;
    std::unique_ptr<CEntity> item(static_cast<CEntity*>(owned.release()));
    if (!panel->strip->ReturnToPlace(item))
        view->AddEntity(item.release());
}

bool TPanelRunQuest::OnKey(int key)
{
    if (!panel)
        return CQuest::OnKey(key);
    switch (key) {
    case kKeyDown: panel->SlideOut(); return true;
    case kKeyUp: panel->SlideIn(); return true;
    case kKeyDelete:
        if (TPanel::IPlaceMover* first = panel->strip->GetStrip()->Front())
            panel->strip->RemoveItem(first->GetName(), nullptr);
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
    quest->panel = new TRunPanel(quest, pictures);
    quest->AddChild(quest->panel);
    WindowManager->Show(quest);
    LogEvent("view", "open %s with the inventory panel", view->GetName().c_str());
    view->OnOpen();
    if (!scriptText.empty()) {
        quest->SetScriptText(scriptText);
        quest->RunGlobal("OnLoad", "", "");
    }
    return true;
}
