#include "quest/CQuestPanel.h"

#include <cmath>
#include <typeinfo>

#include "animation/CAnimFunction.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/app/TDisplay.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/render/TRender.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/Time.h"
#include "engine/window/TCanvasMapping.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TRest.h"
#include "engine/window/TWindowManager.h"
#include "quest/CActivePanel.h"
#include "quest/CQuest.h"
#include "scene/entities/CBaseEntity.h"
#include "scene/entities/CVisual.h"
#include "views/effects/CEntityMover.h"

namespace {
constexpr const char* kPictures = "dialogs/panel/";
constexpr const char* kSlideFile = "effects/panel_move.xml";
// The picture's size when "dialogs/panel/" has no layer "back".
constexpr int kFallbackWidth = 640, kFallbackHeight = 130;
// The strip area and its clip: inset 75 units on a screen of the canvas
// width or more, 203 on a narrower one, where the screen's edges cut the canvas.
constexpr int kAreaTop = 45, kAreaBottom = 110;
constexpr int kWideInset = 75, kNarrowInset = 203;
constexpr int kClipTop = 35, kClipHeight = 130;
constexpr int kWideClipLeft = 37, kWideClipCut = 75, kNarrowClipLeft = 165, kNarrowClipCut = 331;
// Before the first layout: where the strip and its clip start out.
const TRect kStartArea(200, 45, 750, 110);
const TRect kStartClip(190, 35, 960, 165);
// A hover over the strip ends when the panel hides: the area sees the mouse this far above.
constexpr int kUnhoverLift = 50;

bool Inside(const TRect& r, const TPoint& p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

TRect MovedDown(const TRect& r, int dy) { return TRect(r.left, r.top + dy, r.right, r.bottom + dy); }
} // namespace

CQuestPanel::CQuestPanel(CQuest* owner) : clip(std::make_unique<TClipper>())
{
    SetName("panel");
    collectPanel = std::make_unique<CActivePanel>(this);
    collectPanel->SetRect(kStartArea.left, kStartArea.top, kStartArea.right, kStartArea.bottom);
    clip->SetRect(kStartClip);
    AddChild(clip.get());
    TLayeredImage* pictures = AssetManager() ? AssetManager()->GetLayers(kPictures) : nullptr;
    animator.layeredImage = pictures;
    LoadMoveAnimation(kSlideFile);
    if (!MakeBack(true))
        LogError("panel: %s has no picture \"back\": the inventory panel has no picture", kPictures);
    quest = owner;
    // The panel shows itself for the full delay before it may hide.
    lastActivity = static_cast<uint32_t>(GetTimeMs());
    // The first layout: the panel's size and place come from its picture.
    Update(0);
    BuildMoveAnimation();
    shown = true;
    // Shown, the whole panel keeps it up (the first layout took it for hidden).
    hotZone = shownRect;
}

CQuestPanel::CQuestPanel(SBasePart) : clip(std::make_unique<TClipper>()) {}

CQuestPanel::~CQuestPanel()
{
    if (clip->GetParent() == this)
        RemoveChild(clip.get());
}

CActivePanel* CQuestPanel::GetStrip() const { return SafeCast<CActivePanel>(collectPanel.get()); }

CSpriteAnimModel* CQuestPanel::Back() { return SafeCast<CSpriteAnimModel>(animator.GetModel("back")); }

CSpriteAnimModel* CQuestPanel::MakeBack(bool atFront)
{
    if (CAnimModel* model = animator.GetModel("back"))
        return SafeCast<CSpriteAnimModel>(model);
    TLayeredImage* pictures = animator.layeredImage;
    if (!pictures)
        return nullptr;
    TLayerItem layer;
    if (const TLayerItem* found = pictures->FindLayer("back")) {
        layer = *found;
    } else if (const TTextureRegion* region = pictures->FindRegion("back")) {
        // Placed at the canvas origin: the layout centres it in the panel.
        layer = TLayerItem("back", 0, 0, 0, region->right - region->left, region->bottom - region->top);
    } else {
        return nullptr;
    }
    auto* back = new CSpriteAnimModel(&animator, "back", true, false);
    ApplyLayer(layer, *back);
    if (atFront)
        animator.AddModelFront(back);
    else
        animator.AddModelBack(back);
    return back;
}

void CQuestPanel::Draw()
{
    animator.Render();
    if (!collectPanel)
        return;
    if (RenderContext)
        RenderContext->PushState();
    clip->ApplyClip();
    collectPanel->Draw();
    if (RenderContext)
        RenderContext->PopState();
}

TVec2 CQuestPanel::VisibleSize() const
{
    // The display's own flag: it follows the setting "fullscreen" and is what the screen shows.
    const TVec2 screen = Display.fullscreen ? Display.fullscreenSize : Display.windowedSize;
    if (!RenderContext)
        return screen;
    const TRect& viewport = RenderContext->GetViewport();
    if (TruncToInt(screen.x) < viewport.Width())
        return screen;
    return TVec2(static_cast<float>(viewport.Width()), static_cast<float>(viewport.Height()));
}

bool CQuestPanel::VisibleSizeChanged(TVec2& visible)
{
    visible = VisibleSize();
    if (visible.x == laidOut.x && visible.y == laidOut.y)
        return false;
    laidOut = visible;
    return true;
}

void CQuestPanel::PlacePanel(int fallbackWidth, int fallbackHeight)
{
    CSpriteAnimModel* back = Back();
    const int w = back ? back->GetWidth() : fallbackWidth;
    const int h = back ? back->GetHeight() : fallbackHeight;
    const int top = rect.top >= 1 ? rect.top : kCanvasHeight - h;
    const int left = (kCanvasWidth - w) / 2;
    SetRect(TRect(left, top, left + w, top + h));
    UpdateRects();
    shownRect = TRect(left, kCanvasHeight - h, left + w, kCanvasHeight);
    hotZone = shown ? shownRect : MovedDown(shownRect, h - kHiddenStrip);
    if (back)
        back->pos.Set(TVec2(static_cast<float>(w / 2), static_cast<float>(h / 2)));
    shownPos = TPoint(left, kCanvasHeight - h);
    slideStart = TPoint(left, kCanvasHeight);
}

void CQuestPanel::Layout(const TVec2& visible)
{
    PlacePanel(kFallbackWidth, kFallbackHeight);
    const int w = rect.Width();
    const bool wide = visible.x >= kCanvasWidth;
    const int inset = wide ? kWideInset : kNarrowInset;
    if (collectPanel)
        collectPanel->SetRect(inset, kAreaTop, w - inset, kAreaBottom);
    const int clipLeft = wide ? kWideClipLeft : kNarrowClipLeft;
    const int clipWidth = w - (wide ? kWideClipCut : kNarrowClipCut);
    clip->SetRect(TRect(clipLeft, kClipTop, clipLeft + clipWidth, kClipTop + kClipHeight));
    clip->UpdateRects();
}

void CQuestPanel::Update(float dt)
{
    IPanel::Update(dt);
    TVec2 visible;
    if (VisibleSizeChanged(visible))
        Layout(visible);
    AutoHide();
}

bool CQuestPanel::IsAtRest(TRestWake& wake) const
{
    if (typeid(*this) != typeid(CQuestPanel) || !PanelContentAtRest())
        return false;
    const TVec2 visible = VisibleSize();
    if (visible.x != laidOut.x || visible.y != laidOut.y)
        return false;
    // AutoHide: the mouse over the strip and a held item keep it moving on.
    CAnimator::CAnim* current = animator.GetCurrentAnimation();
    if ((current && current->IsPlaying()) || Inside(hotZone, MousePos) || (quest && quest->GetHandItem()))
        return false;
    // A shown strip hides once the mouse has been away long enough.
    if (moveReady && (!current || current->name != "back") && ActiveMoverCount == 0)
        wake.WakeAt(static_cast<int32_t>(lastActivity + kHideDelayMs + 1));
    return true;
}

void CQuestPanel::AutoHide()
{
    const uint32_t now = static_cast<uint32_t>(GetTimeMs());
    const bool inside = Inside(hotZone, MousePos);
    CAnimator::CAnim* current = animator.GetCurrentAnimation();
    if (current && current->IsPlaying()) {
        lastActivity = now;
        return;
    }
    if (inside) {
        if (current && current->name != "go")
            SlideIn();
        // The delay counts from when the mouse left the panel, not from when it came.
        lastActivity = now;
        return;
    }
    if (quest && quest->GetHandItem()) {
        lastActivity = now;
        return;
    }
    // Unsigned: the millisecond clock may wrap while the mouse is away.
    if (now - lastActivity <= kHideDelayMs)
        return;
    if (moveReady && (!current || current->name != "back") && ActiveMoverCount == 0) {
        animator.SetAnimation("back");
        TPoint p(MousePos.x - absRect.left, MousePos.y - absRect.top);
        ScreenToView(p);
        if (collectPanel)
            collectPanel->OnMouseMove(p.x, p.y - kUnhoverLift);
        shown = false;
        hotZone = MovedDown(shownRect, rect.Height() - kHiddenStrip);
        LogEvent("view", "%s hides", GetName().c_str());
    }
    lastActivity = now;
}

void CQuestPanel::BuildMoveAnimation()
{
    if (!moveReady)
        return;
    const float x = static_cast<float>(rect.left), y = static_cast<float>(rect.top);
    const float h = static_cast<float>(rect.bottom - rect.top);
    shownPos = TPoint(rect.left, rect.top);
    SetMoveKeys("go", TVec2(x, y + (h - kHiddenStrip)), TVec2(x, y));
    SetMoveKeys("back", TVec2(x, y), TVec2(x, y + (h - kHiddenStrip)));
}

void CQuestPanel::SlideIn()
{
    if (!moveReady || shownPos.y >= rect.top)
        return;
    CAnimator::CAnim* go = animator.GetAnimation("go");
    auto* move = go ? SafeCast<CAnimFunction2D>(go->FindFunction("move")) : nullptr;
    if (!move || move->spline.keys.size() < 2)
        return;
    move->spline.keys.front().value = TVec2(static_cast<float>(rect.left), static_cast<float>(rect.top));
    const float span = static_cast<float>(slideStart.y - shownPos.y);
    const float part = span > 0 ? static_cast<float>(rect.top - shownPos.y) / span : 1.0f;
    move->spline.keys.back().t = kSlideInSeconds * part;
    move->spline.keys.back().value = TVec2(static_cast<float>(shownPos.x), static_cast<float>(shownPos.y));
    animator.SetAnimation("go");
    hotZone = shownRect;
    shown = true;
    LogEvent("view", "%s slides in", GetName().c_str());
}

bool CQuestPanel::OnMouseMove(int x, int y)
{
    IPanel::OnMouseMove(x, y);
    CBaseEntity* held = quest ? quest->GetHandItem() : nullptr;
    if (!held)
        return true;
    if (CursorManager && CursorManager->GetCursorMode() != "apply")
        CursorManager->SetCursorMode("apply");
    if (IVisual* visual = held->GetVisual()) {
        const TPoint p = ToCanvas(x, y);
        visual->SetPos(p.x, p.y);
    }
    return true;
}

void CQuestPanel::StampActivity() { lastActivity = static_cast<uint32_t>(GetTimeMs()); }
