/*
 * Carries the game scene from one view to another behind a captured picture. A constructor
 * captures the old scene and the first animation plays; when Update sees it end, MoveToTarget
 * swaps the views inside the same quest, captures the result and starts "end", after which Finish
 * shows the quest again. The quest is both the from and the to window, so it is hidden during the
 * switch and not closed. The flash switch shares these steps but has its own effects file and its
 * own way of loading the target.
 */
#include "screens/CViewSwitcher.h"

#include <algorithm>

#include "animation/CAnimFunction.h"
#include "engine/app/TDisplay.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TProfileStore.h"
#include "engine/util/Log.h"
#include "engine/window/TCursorManager.h"
#include "screens/TVideoWindow.h"
#include "screens/TViewFader.h"
#include "views/CView.h"

namespace {

constexpr float kMaxZoom = 1.3f;

// The display the zoom must keep covered: full-screen or windowed size, capped at the canvas.
TVec2 ZoomScreenSize()
{
    // Without a profile store the windowed size counts. Each side is capped by itself, so 1920 ×
    // 1080 becomes 1280 × 768.
    const bool full = ProfileStore() && ProfileStore()->GetFullscreen();
    const TVec2 size = full ? Display.fullscreenSize : Display.windowedSize;
    return TVec2(std::min(static_cast<float>(static_cast<int>(size.x)), 1280.0f),
                 std::min(static_cast<float>(static_cast<int>(size.y)), 768.0f));
}

// Sets the first and last key of the animation's function of that name.
template <class TFunction, class TValue>
void SetEndKeys(CAnimator::CAnim* animation, const char* name, const TValue& first, const TValue& last)
{
    // A missing animation, a missing function or one of another type all end up null here, and the
    // animation then keeps the values from its file. Keys between the first and the last are left
    // as they are.
    auto* function = animation ? SafeCast<TFunction>(animation->FindFunction(name)) : nullptr;
    if (!function || function->spline.keys.empty()) {
        LogErrorOnce("view switcher: \"start\" has no function \"%s\" with keys", name);
        return;
    }
    function->spline.keys.front().value = first;
    function->spline.keys.back().value = last;
}

} // namespace

SZoomStart ComputeZoomStart(const TRect& layer, TVec2 screen)
{
    // A damaged layer of no size zooms as a one-unit one rather than dividing by zero.
    const int lw = std::max(layer.right - layer.left, 1);
    const int lh = std::max(layer.bottom - layer.top, 1);
    const int cx = layer.left + lw / 2;
    const int cy = layer.top + lh / 2;
    // The longer side decides the scale. A layer of 200 × 400 centred on (200, 400) gives 768 /
    // 400 = 1.92, cut to 1.3, and a first centre of (1212, 363.2); on a 1280 × 768 screen its left
    // edge would stand at 380, so the limits below pull the centre back to (832, 363.2).
    float s = lh > lw ? 768.0f / static_cast<float>(lh) : 1280.0f / static_cast<float>(lw);
    s = std::min(s, kMaxZoom);
    TVec2 p(640, 384);
    // A layer larger than the canvas doesn't shrink the picture: one 1600 wide gives 0.8, which
    // becomes 1 with the centre left in the middle.
    if (s < 1)
        s = 1;
    else
        p = TVec2(640 + (640 - cx) * s, 384 + (384 - cy) * s);

    // The zoomed picture keeps the visible part of the screen covered.
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    const int bottom = static_cast<int>(p.y + h * s / 2);
    const int right = static_cast<int>(p.x + (w / 2) * s);
    const int top = static_cast<int>(p.y - h * s / 2);
    const int left = static_cast<int>(p.x - (w / 2) * s);
    // The visible columns sit in the middle of the canvas: a screen 1024 wide shows 128 to 1152.
    const int leftLimit = (1280 - w) / 2, rightLimit = 1280 - leftLimit;
    const int topLimit = 768 - h / 2, bottomLimit = h / 2;
    if (left > leftLimit)
        p.x -= static_cast<float>(left - leftLimit);
    if (top > topLimit)
        p.y -= static_cast<float>(top - topLimit);
    if (right < rightLimit)
        p.x += static_cast<float>(rightLimit - right);
    if (bottom < bottomLimit)
        p.y += static_cast<float>(bottomLimit - bottom);

    // And the canvas.
    if (p.x - 640 * s > 0)
        p.x = 640 * s;
    // As s is at least 1, the picture is at least as wide and as high as the canvas, so closing a
    // gap on one side can't open one on the other.
    if (p.x + 640 * s < 1280)
        p.x = 1280 - 640 * s;
    if (p.y - 384 * s > 0)
        p.y = 384 * s;
    if (p.y + 384 * s < 768)
        p.y = 768 - 384 * s;
    return SZoomStart{s, p};
}

IView* ShowSceneView(IQuest& quest, const std::string& viewName)
{
    // A view that is already loaded is reused; building it again would put a second one beside it.
    IView* view = quest.FindLoadedView(viewName);
    if (!view)
        if (TXmlNode* definition = quest.FindViewDef(viewName))
            view = quest.CreateView(*definition);
    if (!view) {
        LogError("switcher: the scene has no view \"%s\"", viewName.c_str());
        return nullptr;
    }
    quest.SetCurrentView(view);
    quest.AddChild(view);
    // Done after the view is added, so that the panel ends up in front of it.
    if (TWindow* panel = quest.GetCurrentPanel())
        panel->BringToFront();
    return view;
}

CViewSwitcher::CViewSwitcher(IQuest* quest, const std::string& targetViewName, const std::string& layerName)
{
    FromWindow = ToWindow = quest;
    CreateSwitcherTextures(captures, true);
    LoadAnimator("effects/view_switcher.xml", nullptr);
    // The picture is taken before ClosePopups so that open close-ups are in it. FindZoomTarget
    // needs them open too, since it looks for the layer in the close-up first.
    CaptureScene(true);
    TRect layer;
    hasZoom = !layerName.empty() && FindZoomTarget(layerName, layer);
    if (quest)
        quest->ClosePopups();
    // With false the quest is hidden instead of closed; it has to live on, as it is also the
    // window shown at the end.
    if (WindowManager)
        WindowManager->Switch(this, quest, false);
    TargetViewName = targetViewName;
    if (CursorManager)
        CursorManager->SetCursorMode("default");
    if (hasZoom)
        StartZoom(layer);
    else
        animator.SetAnimation("switch");
    UpdateAnimator(0);
    LogEvent("switch", "view %s %s", targetViewName.c_str(), hasZoom ? "zoom" : "switch");
}

// Does only the shared part. The derived constructor still has to put the switcher in the window
// manager, set the cursor and start an animation.
CViewSwitcher::CViewSwitcher(IQuest* quest, const std::string& targetViewName, STransition transition)
{
    FromWindow = ToWindow = quest;
    CreateSwitcherTextures(captures, true);
    LoadAnimator(transition.effectsFile, nullptr);
    CaptureScene(true);
    if (quest)
        quest->ClosePopups();
    TargetViewName = targetViewName;
}

void CViewSwitcher::CaptureScene(bool drawScene)
{
    // With drawScene false the capture is still begun and ended, just with nothing drawn into it.
    if (RenderContext && RenderContext->BeginCapture(captures[0], captures[1])) {
        if (drawScene && FromWindow) {
            FromWindow->UpdateTree(0);
            FromWindow->RenderTree();
        }
        RenderContext->EndCapture();
    }
    // Outside the capture test, so the model has its textures even when no capture could begin.
    if (auto* all = SafeCast<CBackSpriteAnimModel>(animator.GetModel("all")))
        all->SetTextures(captures[0], captures[1]);
}

bool CViewSwitcher::FindZoomTarget(const std::string& layerName, TRect& out) const
{
    if (!FromWindow)
        return false;
    // An open close-up settles the matter: if its picture lacks the layer, the answer is false and
    // the view behind it isn't searched.
    if (IView* popup = FindPopupView(*FromWindow)) {
        TLayerItem* item = popup->GetPicture() ? popup->GetPicture()->FindLayer(layerName) : nullptr;
        if (!item)
            return false;
        // From the close-up's camera space to the screen.
        TPoint a(item->left, item->top), b(item->right, item->bottom);
        popup->ViewToScreen(a);
        popup->ViewToScreen(b);
        // The converted corners are relative to the close-up's window, so its position is added: a
        // corner at 50 in a window at 200 lies at 250.
        const TRect& abs = popup->GetAbsRect();
        out = TRect(a.x + abs.left, a.y + abs.top, b.x + abs.left, b.y + abs.top);
        return true;
    }
    IView* view = FromWindow->GetCurrentView();
    TLayerItem* item = view && view->GetPicture() ? view->GetPicture()->FindLayer(layerName) : nullptr;
    if (!item)
        return false;
    out = item->GetRect();
    return true;
}

void CViewSwitcher::StartZoom(const TRect& layer)
{
    zoom = ComputeZoomStart(layer, ZoomScreenSize());
    // Keeps the right edges of both capture halves inside their pictures while zooming.
    if (auto* all = SafeCast<CBackSpriteAnimModel>(animator.GetModel("all")))
        all->NudgeBothEdges();
    CAnimator::CAnim* start = animator.GetAnimation("start");
    SetEndKeys<CAnimFunction1D>(start, "scale", 1.0f, zoom.scale);
    // Starting from scale 1 at the canvas centre, the first frame matches the scene as the player
    // last saw it. The keys are set before the animation starts.
    SetEndKeys<CAnimFunction2D>(start, "pos", TVec2(640, 384), zoom.end);
    animator.SetAnimation("start");
}

void CViewSwitcher::MoveToTarget(bool saveViewsOnly)
{
    IQuest* quest = FromWindow;
    moved = true;
    if (!quest)
        return;
    // The old view is closed and detached before the group loads, so the quest no longer points to
    // it while views are being exchanged.
    if (IView* old = quest->GetCurrentView()) {
        old->OnClose();
        quest->RemoveChild(old);
        quest->SetCurrentView(nullptr);
    }
    // The zoom saves the player's progress first; the flash keeps each unloaded view's state.
    if (saveViewsOnly)
        quest->SwitchViewGroup(TargetViewName);
    else
        quest->LoadViewGroup(TargetViewName);
    IView* target = quest->FindLoadedView(TargetViewName);
    // A missing target is only logged: the quest is left without a current view and the switch
    // still plays to its end.
    if (!target)
        LogError("switcher: the scene has no view \"%s\"", TargetViewName.c_str());
    quest->SetCurrentView(target);
    // Loading the target may have put a video window on top. The switcher then closes itself, but
    // it is deleted only at the next window-manager update, so the lines after this still run on a
    // live object.
    if (WindowManager)
        if (auto* video = SafeCast<TVideoWindow>(WindowManager->TopWindow())) {
            VideoTakeover = video;
            WindowManager->Close(this);
        }
    CaptureScene(!VideoTakeover);
    StartSecondHalf();
}

void CViewSwitcher::Update(float dt)
{
    UpdateAnimator(dt);
    // Ended stops the animation it reports, so the move happens once. Either name may be current,
    // depending on whether a zoom target was found.
    if (Ended("start") || Ended("switch"))
        MoveToTarget(false);
    else if (Ended("end"))
        Finish();
}

CShotSwitcher::CShotSwitcher(IQuest* quest, const std::string& targetViewName)
    : CViewSwitcher(quest, targetViewName, STransition{"effects/shot_switcher.xml"})
{
    if (quest)
        quest->PlaySound("flash_tree");
    // The base constructor has already captured the scene, so the switcher can take the quest's
    // place here.
    if (WindowManager)
        WindowManager->Switch(this, quest, false);
    if (CursorManager)
        CursorManager->SetCursorMode("default");
    animator.SetAnimation("switch");
    UpdateAnimator(0);
    LogEvent("switch", "shot %s", targetViewName.c_str());
}

void CShotSwitcher::Update(float dt)
{
    UpdateAnimator(dt);
    // There is no zoom here, so "start" isn't watched; true picks the loading that keeps each
    // unloaded view's state.
    if (Ended("switch"))
        MoveToTarget(true);
    else if (Ended("end"))
        Finish();
}
