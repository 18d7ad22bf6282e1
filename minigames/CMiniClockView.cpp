// The clock puzzle ("MINICLOCKVIEW"): hands dragged about a common centre,
// snapped to the twelve marks, compared with the time the view names.
#include "minigames/CMiniClockView.h"

#include <cmath>

#include "animation/CHighlight.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/window/TCursorManager.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"
#include "views/CMiniGame.h"

namespace {
// The hands the win test reads: hour, minute and second.
const char* const kHourHand = "strelka_h";
const char* const kMinuteHand = "strelka_m";
const char* const kSecondHand = "strelka_s";
const char* const kHitSuffix = "_alpha";
// The snap: a hand counts as on a mark from 0.104 rad before it.
constexpr float kSnapLead = 0.104f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kStep = 0.52359879f;  // 30 degrees
constexpr float kHalfTurn = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kGlowLevel = 0.99f;
constexpr float kGlowFade = 0.5f;
const char* const kDragSound = "clock1";
const char* const kReleaseSound = "clock2";

void SelectCursor(const char* mode)
{
    if (CursorManager)
        CursorManager->SetCursorMode(mode);
}
} // namespace

// ---- the hand ----

CClockArrowEntity::CClockArrowEntity(TXmlNode& element, IView* owner_, CVisual* visual_, CMiniClockView* clock_,
                                     CVisual* hitPicture)
    : CMiniGameEntity(element, owner_, visual_), clock(clock_), hit(hitPicture),
      glow(std::make_unique<CHighlight>(kGlowLevel, kGlowFade, kGlowFade))
{
    kind = "CLOCKARROW";
    // The hand's own pivot was placed by CEntity; the hit picture gets its own
    // and moves so that its picture stays where the layer put it.
    if (!GetValue("cent_x").empty() && hit) {
        const TVec2 pivot(static_cast<float>(ReadWhole(*this, "alpha_cent_x", kCoordinateRange)),
                          static_cast<float>(ReadWhole(*this, "alpha_cent_y", kCoordinateRange)));
        hit->SetVector("entity.center", pivot.x, pivot.y);
        const TVec2 pos = hit->GetCachedPos() ? *hit->GetCachedPos() : TVec2();
        const TVec2 size = hit->GetCachedSize() ? *hit->GetCachedSize() : TVec2();
        hit->SetPos(TruncToInt(pos.x - size.x / 2 + pivot.x), TruncToInt(pos.y - size.y / 2 + pivot.y));
    }
    commonX = static_cast<float>(ReadWhole(*this, "common_cent_x", kCoordinateRange));
    commonY = static_cast<float>(ReadWhole(*this, "common_cent_y", kCoordinateRange));
    curAngle = static_cast<float>(ReadNumber(*this, "cur_angle", kCoordinateRange));
    if (visual)
        visual->AttachHighlight(glow.get());
}

CClockArrowEntity::~CClockArrowEntity() = default;

int CClockArrowEntity::SnapIndex(float angle)
{
    const float a = angle + kSnapLead;
    const float marks = a >= 0 ? a / kTwoPi * 12 : a / kTwoPi * 12 + 12;
    // A hand whose data angle lies beyond the full turn (or further back than
    // one turn) shows the same mark as its angle within the turn: it counts as
    // that mark, so that the positions stay 0 to 11 as the win test reads them.
    const int index = TruncToInt(std::floor(marks)) % 12;
    return index < 0 ? index + 12 : index;
}

bool CClockArrowEntity::OnClick(int x, int y)
{
    if (state != kIdle || clock->IsDone() || !hit)
        return false;
    if (!hit->HitTestSprite(TPoint(x, y))) {
        dragging = false;
        return false;
    }
    dragging = true;
    state = kDragged;
    if (IQuest* quest = owner ? owner->GetQuest() : nullptr)
        quest->PlaySound(kDragSound);
    return true;
}

bool CClockArrowEntity::OnMouseUp(int, int)
{
    if (state != kDragged)
        return false;
    index = SnapIndex(curAngle);
    snapAngle = static_cast<float>(index) * kStep;
    state = kReleased;
    if (dragging) {
        dragging = false;
        if (IQuest* quest = owner ? owner->GetQuest() : nullptr)
            quest->PlaySound(kReleaseSound);
    }
    return true;
}

void CClockArrowEntity::OnMove(int x, int y)
{
    if (dragging) {
        const float dx = static_cast<float>(x) - commonX, dy = commonY - static_cast<float>(y);
        // The centre itself has no direction: the hand keeps its angle there.
        if (dx != 0 || dy != 0) {
            float a = dy != 0 ? std::atan(dx / dy) : (dx > 0 ? kHalfPi : -kHalfPi);
            if (static_cast<float>(y) > commonY)
                a += kHalfTurn;
            curAngle = a;
        }
    }
    if (hit && hit->HitTestSprite(TPoint(x, y)) && !clock->IsDone()) {
        SelectCursor("hand");
        hovered = true;
        glow->SetLit(true);
    } else if (hovered) {
        SelectCursor("default");
        hovered = false;
        glow->SetLit(false);
    }
}

void CClockArrowEntity::Update(float dt)
{
    if (state == kReleased) {
        state = kIdle;
        curAngle = snapAngle;
    }
    if (visual)
        visual->SetFloat("entity.angle", curAngle);
    if (hit) {
        hit->SetFloat("entity.angle", curAngle);
        hit->Update(dt);
    }
    CEntity::Update(dt);
    glow->Update(dt);
}

// ---- the view ----

CMiniClockView::CMiniClockView(TXmlNode& element, IQuest* quest)
    : CView(element, quest), miniState(std::make_unique<TXmlNode>())
{
    kind = "MINICLOCKVIEW";
    CMiniClockView::Load(element);
    destHour = ReadWhole(*this, "dest_hour", kCoordinateRange);
    destMin = ReadWhole(*this, "dest_min", kCoordinateRange);
    destSec = ReadWhole(*this, "dest_sec", kCoordinateRange);
    doneFlag = GetValue("is_done") == "true";
}

CMiniClockView::~CMiniClockView() = default;

CView* CreateMiniClockView(TXmlNode& element, IQuest* quest) { return new CMiniClockView(element, quest); }

void CMiniClockView::Load(TXmlNode& element)
{
    LoadWithState(element, *miniState);
    std::string missing;
    for (const char* id : {kHourHand, kMinuteHand, kSecondHand})
        if (!FindHand(id))
            missing += std::string(" ") + id;
    if (!missing.empty())
        LogError("clock view %s: no hand%s: the clock cannot show its time", GetName().c_str(), missing.c_str());
}

void CMiniClockView::Save(TXmlNode& element)
{
    CView::Save(element);
    SaveState(*miniState, element);
}

void CMiniClockView::CreateEntity(TXmlNode& element)
{
    if (!element.IsName("CLOCKARROW"))
        return;
    const std::string id = element.GetAttribute("id");
    CVisual* hit = NewLayerVisual(id + kHitSuffix);
    if (!hit->HasTextures()) {
        LogError("clock view %s: no layer %s%s: the hand %s cannot be dragged", GetName().c_str(), id.c_str(),
                 kHitSuffix, id.c_str());
        delete hit;
        hit = nullptr;
    }
    hands[id] = MakePuzzleEntity<CClockArrowEntity>(*this, element, this, hit);
}

bool CMiniClockView::OnMouseMove(int x, int y)
{
    CView::OnMouseMove(x, y);
    if (!IsStarted())
        return false;
    if (doneFlag)
        return true;
    for (CClockArrowEntity* hand : InView(hands, *this))
        hand->OnMove(x, y);
    return true;
}

bool CMiniClockView::OnMouseUp(int x, int y)
{
    CView::OnMouseUp(x, y);
    for (CClockArrowEntity* hand : InView(hands, *this))
        hand->OnMouseUp(x, y);
    CompareHands();
    return true;
}

CClockArrowEntity* CMiniClockView::FindHand(const std::string& id) const { return FindInView(hands, id, *this); }


void CMiniClockView::CompareHands()
{
    const CClockArrowEntity* h = FindHand(kHourHand);
    const CClockArrowEntity* m = FindHand(kMinuteHand);
    const CClockArrowEntity* s = FindHand(kSecondHand);
    if (h && m && s && m->index * 5 == destMin && h->index == destHour && s->index * 5 == destSec)
        CheckTime();
}

void CMiniClockView::CheckTime()
{
    if (!IsStarted() || GetValue("is_done") == "true")
        return;
    doneFlag = true;
    SetValue("is_done", "true");
    LogEvent("value", "view %s.is_done = true", GetName().c_str());
    // The hands are saved as their values, not their angles: each keeps the
    // mark it was set to as its "cur_angle", so that a done clock is built
    // showing its time, whatever its script does.
    for (CClockArrowEntity* hand : InView(hands, *this))
        hand->SetValue("cur_angle",
                       Format("%.7f", static_cast<double>(hand->state == CClockArrowEntity::kReleased
                                                              ? hand->snapAngle
                                                              : hand->curAngle)));
    if (quest && quest->GetPopupView() == this)
        SetHudMiniGameMode(false);
    RunHook("OnReady");
}
