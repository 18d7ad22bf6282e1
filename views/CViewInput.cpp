// The player's side of CView: presses, releases, moves, the cursor, the
// remark for a wrong apply, and what happens when the view opens and closes.
#include <typeinfo>

#include "engine/audio/CMusicPlayer.h"
#include "engine/window/TRest.h"
#include "engine/data/TStringTable.h"
#include "engine/util/TMath.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TWindowManager.h"
#include "scene/dynamic/CDynamicObject.h"
#include "scene/effects/CViewEffect.h"
#include "scene/entities/CAnimEntity.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"
#include "views/CBlocker.h"
#include "views/CView.h"

namespace {
// The cursor mode shown, "" without a cursor manager.
std::string CursorNow() { return CursorManager ? CursorManager->GetCursorMode() : std::string(); }

void SelectCursor(const std::string& mode)
{
    if (CursorManager)
        CursorManager->SetCursorMode(mode);
}
} // namespace

TPoint CView::ScreenPoint(int x, int y) const
{
    TPoint p(x, y);
    ViewToScreen(p);
    // Saturated: an entity placed far off by its data must not overflow the sum.
    return TPoint(TruncToInt(static_cast<double>(p.x) + GetRect().left),
                  TruncToInt(static_cast<double>(p.y) + GetRect().top));
}

void CView::DropHover()
{
    if (CBaseEntity* entity = hoveredEntity.GetRaw())
        entity->hover = false;
    hoveredEntity = nullptr;
}

bool CView::OnRightMouseDown(int, int)
{
    if (quest)
        quest->PushFromHand();
    return true;
}

bool CView::OnMouseDown(int x, int y)
{
    if (clickedThisFrame)
        return true;
    clickedThisFrame = true;
    // The HUD bar takes its presses first.
    if (IHudBar* bar = quest ? quest->GetHudBar() : nullptr) {
        const TPoint screen = ScreenPoint(x, y);
        if (bar->OnMouseDown(screen.x, screen.y))
            return true;
    }
    // This click may make the quest say one phrase.
    if (quest)
        quest->talkFlag.clear();
    if (IsSceneHidden())
        return true;
    pressed = true;
    LastApplyTarget.clear();
    const bool piecesTakePresses = TakesMoves();
    for (const auto& entity : EntitySnapshot(true)) {
        if (!entity)
            continue;
        // Nothing under a blocker gets the press.
        if (auto* blocker = SafeCast<CBlocker>(entity.GetRaw()); blocker && blocker->HitTest(TPoint(x, y)))
            break;
        if (!piecesTakePresses && IsPiece(*entity.GetRaw()))
            continue;
        if (entity->OnClick(x, y))
            return true;
    }
    // A miss, or a pick that was refused: nothing more happens here.
    if (LastApplyTarget.empty())
        return true;
    const std::string target = LastApplyTarget;
    // An item caught from the scene (not taken from the inventory) goes back to its place.
    CBaseEntity* held = GetHandItem();
    if (held && quest && !quest->IsInventoryItem(held->GetId()))
        quest->PushFromHand();
    if (GetName() != "vitraj")
        SayWrongApply(target);
    return true;
}

bool CView::OnPreMouseDown(int x, int y)
{
    if (TakesMoves())
        return false;
    CView::OnMouseDown(x, y);
    return true;
}

bool CView::IsPiece(const CBaseEntity& entity) const
{
    return pieceIds.count(entity.GetId()) != 0;
}

void CView::SayWrongApply(const std::string& target)
{
    std::string key = target + "_incorrect";
    if (GetString(key).empty())
        key = "incorrect_apply" + std::to_string(static_cast<int>(RandomFloat(0, 30)) % 3 + 1);
    if (quest)
        quest->QuestTalk(key, "");
}

bool CView::OnMouseUp(int x, int y)
{
    if (IHudBar* bar = quest ? quest->GetHudBar() : nullptr) {
        const TPoint screen = ScreenPoint(x, y);
        bar->OnMouseUp(screen.x, screen.y);
    }
    pressed = false;
    return type == "base";
}

bool CView::OnMouseMove(int x, int y)
{
    // The HUD bar gets the move first, then the button of the close-up popup
    // that shows this view: over it the cursor is the plain one.
    const TPoint screen = ScreenPoint(x, y);
    if (IHudBar* bar = quest ? quest->GetHudBar() : nullptr)
        bar->OnMouseMove(screen.x, screen.y);
    if (TWindow* popup = GetParent(); popup && quest && quest->IsViewInPopup(this) &&
                                      popup->OnMouseMove(screen.x, screen.y)) {
        SelectCursor("default");
        return true;
    }
    CBaseEntity* held = GetHandItem();
    if (CVisual* visual = held ? held->GetVisual() : nullptr)
        visual->SetPos(screen.x, screen.y);
    if (IsSceneHidden())
        return true;
    IView* popup = quest ? quest->GetPopupView() : nullptr;
    bool found = false;
    for (const auto& entity : EntitySnapshot(true)) {
        if (!entity || !entity->active)
            continue;
        const bool wasHovered = entity->hover;
        const bool hit = entity->OnHover(lastMouseX, lastMouseY, x, y);
        if (!entity)
            continue;
        if (hit && SafeCast<CBlocker>(entity.GetRaw()))
            break;
        if (found || !hit || held || CursorNow() == "arrow_down")
            continue;
        if (wasHovered && hoveredEntity.GetRaw() == entity.GetRaw()) {
            lastMouseX = x;
            lastMouseY = y;
            found = true;
            continue;
        }
        const std::string cursor = quest ? quest->ChooseCursor(entity.GetRaw()) : std::string();
        if (cursor.empty() || !entity)
            continue;
        if (cursor != CursorNow() && (!popup || popup == this))
            SelectCursor(cursor);
        lastMouseX = x;
        lastMouseY = y;
        found = true;
        hoveredEntity = entity.GetRaw();
    }
    if (!found) {
        const std::string now = CursorNow();
        if (held && now != "apply")
            SelectCursor("apply");
        else if (!held && now != "default" && now != "arrow_down")
            SelectCursor("default");
    }
    lastMouseX = x;
    lastMouseY = y;
    return true;
}

void CView::Update(float dt)
{
    IView::Update(dt);
    // Only a hovered entity has anything to lose: the tests below change nothing.
    if (hoveredEntity && HoverLost())
        DropHover();
    EndIntroWhenPlayed();
}

bool CView::IsAtRest(TRestWake&) const
{
    if (typeid(*this) != typeid(CView) || !ViewContentAtRest())
        return false;
    // A played intro is put away by the update.
    if (CAnimator::CAnim* current = animator.GetCurrentAnimation(); current && !current->IsPlaying())
        return false;
    return !hoveredEntity || !const_cast<CView*>(this)->HoverLost();
}

bool CView::HoverLost()
{
    const TPoint s = ScreenPoint(MousePos.x, MousePos.y);
    if (!HitTest(s.x, s.y))
        return true;
    if (IView* popup = quest ? quest->GetPopupView() : nullptr; popup && popup != this)
        return true;
    if (CursorManager && CursorManager->IsCursorMode("arrow_down"))
        return true;
    TWindow* panel = quest ? quest->GetCurrentPanel() : nullptr;
    if (!panel)
        return false;
    const TRect& r = panel->GetAbsRect();
    return r.left <= s.x && s.x < r.right && r.top <= s.y && s.y < r.bottom;
}

void CView::OnOpen()
{
    IView::OnOpen();
    RefreshHover();
}

void CView::RefreshHover()
{
    DropHover();
    const TPoint s = ScreenPoint(MousePos.x, MousePos.y);
    OnMouseMove(s.x, s.y);
}

void CView::OnClose()
{
    if (type == "child") {
        IView* main = quest ? quest->GetCurrentView() : nullptr;
        if (CMusicPlayer* music = MusicPlayer(); music && main)
            music->SetEvents(main->GetName() + "_events");
        // A close-up that closes leaves no animation half played.
        for (const TSafePointer<CBaseEntity*>& entity : EntitySnapshot(false)) {
            auto* animated = SafeCast<CAnimEntity>(entity.GetRaw());
            if (!animated || !animated->IsPlaying())
                continue;
            if (CDynamicObject* anim = animated->GetAnimModel())
                anim->FadeOutSounds();
            animated->FinishNow();
        }
    }
    IView::OnClose();
    // The location under a closing close-up takes the hover again; a closing
    // location itself does not (its switch has shown the plain cursor).
    if (IView* main = quest ? quest->GetCurrentView() : nullptr; main && main != this)
        main->OnMouseMove(MousePos.x, MousePos.y);
    localEffects.FinishAll();
}
