#include "quest/CHiddenPanel.h"

#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/render/TRender.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TCanvasMapping.h"
#include "quest/CActivePanel.h"
#include "quest/CHogContent.h"
#include "quest/CQuest.h"
#include "scene/IView.h"
#include "scene/entities/CEntity.h"

namespace {
// Room for one tool place at the right end of the panel.
const TRect kToolArea(800, 25, 874, 112);
// The size taken when "dialogs/panel/" has no picture "back": wide enough
// for the task area and the tool place.
constexpr int kFallbackWidth = 1024, kFallbackHeight = 130;
} // namespace

CHiddenPanel::CHiddenPanel(CQuest* owner) : CQuestPanel(SBasePart())
{
    SetName("hog_panel");
    auto tools = std::make_unique<CActivePanel>(this);
    tools->SetRect(kToolArea.left, kToolArea.top, kToolArea.right, kToolArea.bottom);
    collectPanel = std::move(tools);
    if (TAssetManager* assets = AssetManager())
        animator.layeredImage = assets->GetLayers("dialogs/panel/");
    LoadMoveAnimation("effects/panel_move.xml");
    quest = owner;
    int w = kFallbackWidth, h = kFallbackHeight;
    if (!FindBack(w, h))
        LogError("panel: dialogs/panel/ has no picture \"back\": the hidden-object panel is %d x %d", w, h);
    SetSize(w, h);
    UpdateRects();
    shown = true;
    // The slide keys come from the docked position, so the layout goes first
    // (built at the constructor's (0, 0) they would slide the panel off the top).
    Update(0);
    // The base's keys: hidden, this panel leaves the screen completely.
    IPanel::BuildMoveAnimation();
}

CHiddenPanel::~CHiddenPanel() = default;

bool CHiddenPanel::FindBack(int& w, int& h)
{
    CSpriteAnimModel* back = MakeBack(false);
    if (!back || back->GetWidth() <= 0 || back->GetHeight() <= 0)
        return false;
    w = back->GetWidth();
    h = back->GetHeight();
    return true;
}

void CHiddenPanel::Update(float dt)
{
    IPanel::Update(dt);
    TVec2 visible;
    if (VisibleSizeChanged(visible))
        PlacePanel(rect.Width(), rect.Height());
    if (taskContent)
        taskContent->Update(dt);
}

void CHiddenPanel::Draw()
{
    CQuestPanel::Draw();
    if (taskContent)
        taskContent->Draw();
}

void CHiddenPanel::Collect(const std::string& name)
{
    if (taskContent)
        taskContent->Collect("", "collect_" + name);
}

bool CHiddenPanel::GetTaskPoint(const std::string& name, TVec2& out)
{
    TVec2 p;
    if (!taskContent || !taskContent->GetTaskPoint(name, p))
        return false;
    TPoint q(TruncToInt(p.x), TruncToInt(p.y));
    ViewToScreen(q);
    out = TVec2(static_cast<float>(q.x + absRect.left), static_cast<float>(q.y + absRect.top));
    return true;
}

void CHiddenPanel::AddHogTool(const std::string& name)
{
    CActivePanel* tools = GetToolArea();
    if (!quest || !tools)
        return;
    // In a hidden-object scene the scene's lookup does not see the inventory
    // strip (its current panel is this one): the strip's item is asked for too.
    auto* entity = SafeCast<CEntity>(quest->FindEntity(name));
    if (!entity)
        entity = tools->LentItem(name);
    if (!entity || !tools->AddItem(entity))
        return;
    // An item of the inventory strip stays there and shows in its tool place.
    if (tools->LentItem(name) == entity) {
        LogEvent("panel", "tool %s", name.c_str());
        return;
    }
    // Without a strip place the tool place holds the item: it leaves its view
    // for it. A tool that is elsewhere (in the hand) keeps its place empty
    // until it is given back.
    IView* view = entity->GetOwner();
    std::unique_ptr<CBaseEntity> owned = view ? view->DetachEntity(entity) : nullptr;
    if (!owned)
        return;
    std::unique_ptr<CEntity> item(static_cast<CEntity*>(owned.release()));
    if (tools->ReturnToPlace(item)) {
        LogEvent("panel", "tool %s", name.c_str());
        return;
    }
    view->AddEntity(item.release());
}
