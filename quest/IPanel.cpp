/*
 * Moves a panel window up and down with an animation and shares its mouse events between the
 * collect area and the HUD bar. A slide file must first pass the check that sets moveReady;
 * BuildMoveAnimation then writes the end points from the current rectangle, and SlideIn or
 * SlideOut starts the motion. Update carries it out by copying the animated "pos" into the window
 * rectangle. Without moveReady the slide calls do nothing, while drawing and input go on as usual.
 */
#include "quest/IPanel.h"

#include <algorithm>

#include "animation/CAnimFunction.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TCanvasMapping.h"
#include "engine/window/TCursorManager.h"
#include "quest/CBottomPanel.h"
#include "quest/CQuest.h"
#include "quest/ICollectPanel.h"
#include "scene/entities/CBaseEntity.h"

namespace {
// The step with which a slide-in jumps at once to its first key.
constexpr float kSlideStartStep = 0.01f;

// Null when the animation is missing or its "move" is not a 2-D function.
CAnimFunction2D* MoveFunction(CAnimator& animator, const std::string& animation)
{
    CAnimator::CAnim* anim = animator.GetAnimation(animation);
    return anim ? SafeCast<CAnimFunction2D>(anim->FindFunction("move")) : nullptr;
}
} // namespace

IPanel::IPanel() = default;

// Defined here because deleting the collect area needs the complete ICollectPanel, which the
// header only declares.
IPanel::~IPanel() = default;

bool IPanel::LoadMoveAnimation(const std::string& file)
{
    animator.Load(file, false);
    return AcceptMoveAnimation(file);
}

bool IPanel::AcceptMoveAnimation(const std::string& file)
{
    // Cleared first, so a failed check also ends the use of an earlier, accepted file.
    moveReady = false;
    if (!SafeCast<CVectorHandle>(animator.GetHandle("pos"))) {
        LogError("panel: %s has no vector model \"pos\": the panel does not slide", file.c_str());
        return false;
    }
    for (const char* name : {"go", "back"}) {
        CAnimFunction2D* move = MoveFunction(animator, name);
        // Two keys are the least that can hold a separate start and end: with one, SetMoveKeys
        // would overwrite the first value with the last.
        if (!move || move->spline.keys.size() < 2 || move->GetHandlePath() != "pos") {
            LogError("panel: %s needs an animation \"%s\" with a 2-D function \"move\" of two keys or more on "
                     "\"pos\": the panel does not slide",
                     file.c_str(), name);
            return false;
        }
        // A slide plays as long as its move: that is what the slide queries ask.
        animator.GetAnimation(name)->activeFunctionName = "move";
    }
    moveReady = true;
    return true;
}

void IPanel::Draw()
{
    animator.Render();
    if (collectPanel)
        collectPanel->Draw();
}

void IPanel::Update(float dt)
{
    // The animator advances before "pos" is read, so the rectangle follows this step and not the
    // previous one.
    animator.UpdateModels(dt);
    animator.UpdateAnimations(dt);
    auto* pos = SafeCast<CVectorHandle>(posHandle.Find(animator, "pos"));
    if (moveReady && animator.GetCurrentAnimation() && pos) {
        // Only the y of "pos" moves the panel; its x is not used. A slide file
        // may say anything: the panel stays within a canvas height of the canvas.
        const float y = std::clamp(pos->Get().y, -static_cast<float>(kCanvasHeight), 2.0f * kCanvasHeight);
        const int top = TruncToInt(y);
        // The bottom comes first because the height still depends on the old top. A panel from 500
        // to 600 with y at 550.7 becomes 550 to 650. Adding in double keeps the sum from
        // overflowing an int.
        rect.bottom = TruncToInt(static_cast<double>(top) + (rect.bottom - rect.top));
        rect.top = top;
        UpdateRects();
    }
    if (collectPanel)
        collectPanel->Update(dt);
}

bool IPanel::PanelContentAtRest() const
{
    return animator.IsAtRest() && (!collectPanel || collectPanel->IsAtRest());
}

void IPanel::SetMoveKeys(const std::string& animation, const TVec2& first, const TVec2& last)
{
    CAnimFunction2D* move = MoveFunction(animator, animation);
    if (!move || move->spline.keys.empty())
        return;
    // Only the ends are replaced; keys between them keep the values from the file.
    move->spline.keys.front().value = first;
    move->spline.keys.back().value = last;
}

// For a panel from 500 to 600, "go" runs from y 600 to 500 and "back" from 500 to 600. Called
// while the panel is hidden at 600, it would build a slide from 700 to 600 instead.
void IPanel::BuildMoveAnimation()
{
    if (!moveReady)
        return;
    const float x = static_cast<float>(rect.left), y = static_cast<float>(rect.top);
    const float h = static_cast<float>(rect.bottom - rect.top);
    SetMoveKeys("go", TVec2(x, y + h), TVec2(x, y));
    SetMoveKeys("back", TVec2(x, y), TVec2(x, y + h));
}

bool IPanel::IsSliding()
{
    CAnimator::CAnim* current = animator.GetCurrentAnimation();
    return current && current->IsPlaying();
}

void IPanel::SlideIn()
{
    // A slide that is playing is not interrupted, and the call is not kept for later.
    if (!moveReady || IsSliding() || shown)
        return;
    animator.StopAnimation();
    animator.SetAnimation("go");
    // Changes when the slide starts, not when it ends; IsSliding tells whether the motion is still
    // under way.
    shown = true;
    LogEvent("view", "%s slides in", GetName().c_str());
    // Puts the rectangle at the start of the slide at once, so the panel is not drawn at its old
    // place first. The collect area gets this small step too.
    Update(kSlideStartStep);
}

// Needs no first step like SlideIn's: "back" begins where the shown panel already stands.
void IPanel::SlideOut()
{
    if (!moveReady || IsSliding() || !shown)
        return;
    animator.StopAnimation();
    animator.SetAnimation("back");
    shown = false;
    LogEvent("view", "%s slides out", GetName().c_str());
}

bool IPanel::AllowClick(int, int) { return true; }

TPoint IPanel::ToCanvas(int x, int y) const
{
    TPoint p(x, y);
    ViewToScreen(p);
    return TPoint(p.x + absRect.left, p.y + absRect.top);
}

// The bar works in canvas points, the collect area in view points, so only the bar's point is
// converted. The handler's answer is dropped, and without a quest or a bar nothing happens.
void IPanel::PassToHudBar(bool (CBottomPanel::*handler)(int, int), int x, int y)
{
    if (CBottomPanel* bar = quest ? quest->GetHudBar() : nullptr) {
        TPoint p = ToCanvas(x, y);
        (bar->*handler)(p.x, p.y);
    }
}

bool IPanel::OnMouseDown(int x, int y)
{
    if (collectPanel)
        collectPanel->OnMouseDown(x, y);
    PassToHudBar(&CBottomPanel::OnMouseDown, x, y);
    // Whatever the area and the bar made of it, a press over the panel stops here.
    return AllowClick(x, y);
}

bool IPanel::OnMouseUp(int x, int y)
{
    if (collectPanel)
        collectPanel->OnMouseUp(x, y);
    PassToHudBar(&CBottomPanel::OnMouseUp, x, y);
    // Taken without asking AllowClick, unlike a press.
    return true;
}

bool IPanel::OnMouseMove(int x, int y)
{
    PassToHudBar(&CBottomPanel::OnMouseMove, x, y);
    if (collectPanel)
        collectPanel->OnMouseMove(x, y);
    if (!CursorManager)
        return true;
    CBaseEntity* held = quest ? quest->GetHandItem() : nullptr;
    const std::string wanted = held ? held->GetValue("cursor") : std::string();
    // A held item with a cursor of its own decides; an empty or "default" value falls through to
    // the reset below.
    if (!wanted.empty() && wanted != "default") {
        CursorManager->SetCursorMode(wanted);
        return true;
    }
    const std::string mode = CursorManager->GetCursorMode();
    // "arrow_down" is left standing; other modes go back to "default".
    if (mode != "default" && mode != "arrow_down")
        CursorManager->SetCursorMode("default");
    return true;
}
