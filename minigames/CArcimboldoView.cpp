// The letter-tile puzzle ("ARCIMBOLDOVIEW"): a row of eleven tiles, an arm
// that takes a pair out and sets it down at the end of the row, and the word
// the row must spell.
#include "minigames/CArcimboldoView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "animation/CHighlight.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TRandom.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"

namespace {
// The arm's fixed moves: the swing to the end of the row, where it reaches
// to set the pair down, and how near it must come to its goal and its home.
constexpr float kDeliverAngle = -1.515f;
const TVec2 kDeliverGoal(585.5f, 274.0f);
const TVec2 kDeliverStep(215.5f, 12.0f);
constexpr float kReachWithin = 160;
// The arm's angle at rest, as it is built.
constexpr float kRestAngle = 0;
constexpr float kHomeWithin = 10;
// A tile glides to its slot three times as fast as its velocity says.
constexpr float kGlideRate = 3.0f;
const char* const kFetchSound = "arch_get";
// The tile the view shows once the puzzle is started or the player has found its letter.
const char* const kHiddenTile = "h";
// The glow of a tile whose data gives no usable fade.
constexpr float kDefaultFade = 0.5f;
} // namespace

// ---- the tile ----

CArchiLetterEntity::CArchiLetterEntity(TXmlNode& element, IView* owner_, CVisual* visual_)
    : CEntity(element, owner_, visual_)
{
    kind = "LETTER";
    letter = GetValue("ch");
    glow = std::make_unique<CHighlight>(static_cast<float>(ReadPositive(*this, "max_trans", kSizeRange, kDefaultFade)),
                                        static_cast<float>(ReadPositive(*this, "inc", kTimeRange, kDefaultFade)),
                                        static_cast<float>(ReadPositive(*this, "dec", kTimeRange, kDefaultFade)));
    if (visual)
        visual->AttachHighlight(glow.get());
}

CArchiLetterEntity::~CArchiLetterEntity() = default;

TVec2 CArchiLetterEntity::GetPosition() const { return visual ? visual->GetVector("entity.pos") : TVec2(); }

void CArchiLetterEntity::SetPosition(const TVec2& at)
{
    if (visual)
        visual->SetVector("entity.pos", at.x, at.y);
}

void CArchiLetterEntity::PlaceOn(const SArchiSlot& slot) { SetPosition(TVec2(slot.homeX, slot.homeY)); }

void CArchiLetterEntity::SetLit(bool on) { glow->SetLit(on); }

void CArchiLetterEntity::MoveTo(SArchiSlot& slot)
{
    targetX = slot.homeX;
    targetY = slot.homeY;
    const TVec2 at = GetPosition();
    curX = at.x;
    curY = at.y;
    const TVec2 way(targetX - curX, targetY - curY);
    remaining = way.Length() + 1.0f;
    velX = way.x;
    velY = way.y;
    moving = true;
}

void CArchiLetterEntity::Update(float dt)
{
    CEntity::Update(dt);
    // The slots are its view's: a tile that has left the view stays where it is.
    if (carried || !owner)
        return;
    glow->Update(dt);
    // Into the gap before it, one slot at a time; a tile that has left the view leaves a gap.
    if (!moving && prevSlot && !prevSlot->tile.In(*owner)) {
        SArchiSlot* into = prevSlot;
        into->tile = this;
        if (curSlot && curSlot->tile.GetRaw() == this)
            curSlot->tile = nullptr;
        curSlot = into;
        prevSlot = into->prev;
        MoveTo(*into);
    }
    if (!moving)
        return;
    curX += velX * dt * kGlideRate;
    curY += velY * dt * kGlideRate;
    const float left = TVec2(targetX - curX, targetY - curY).Length();
    if (left < remaining) {
        SetPosition(TVec2(curX, curY));
        remaining = left;
    } else {
        SetPosition(TVec2(targetX, targetY));
        moving = false;
    }
}

void CArchiLetterEntity::Draw()
{
    CEntity::Draw();
    glow->Render();
}

// ---- the arm ----

CArchiArrowEntity::CArchiArrowEntity(TXmlNode& element, IView* owner_, CVisual* visual_, CArcimboldoView* game_)
    : CEntity(element, owner_, visual_), game(game_)
{
    kind = "ARROW";
    // An arm of no speed turns at once.
    speed = static_cast<float>(ReadPositive(*this, "speed", kSpeedRange, 0));
    if (visual)
        home = visual->GetVector("entity.pos");
    hand = home;
}

CArcimboldoView* CArchiArrowEntity::Game() const { return owner == game ? game : nullptr; }

CArchiArrowEntity::~CArchiArrowEntity() = default;

void CArchiArrowEntity::Aim(float x1, float y1, float x2, float y2)
{
    goal = TVec2((x1 + x2) * 0.5f, (y1 + y2) * 0.5f);
    const TPoint pivot = visual ? visual->GetPos() : TPoint();
    const float dx = goal.x - static_cast<float>(pivot.x), dy = static_cast<float>(pivot.y) - goal.y;
    // A goal on the pivot itself has no direction: the arm keeps its aim.
    if (dx != 0 || dy != 0)
        targetAngle = dy != 0 ? std::atan(dx / dy) : (dx > 0 ? kPi / 2 : -kPi / 2);
    remainingAngle = std::fabs(targetAngle - curAngle);
    hand = home;
    step = goal - home;
}

void CArchiArrowEntity::Fetch(CArchiLetterEntity* firstTile, CArchiLetterEntity* secondTile)
{
    const TVec2 a = firstTile->GetPosition(), b = secondTile->GetPosition();
    Aim(a.x, a.y, b.x, b.y);
    first = firstTile;
    second = secondTile;
    fetchPending = true;
}

bool CArchiArrowEntity::TurnStep(float dt)
{
    const float move = speed * dt;
    curAngle += targetAngle >= curAngle ? move : -move;
    const float left = std::fabs(targetAngle - curAngle);
    if (left < remainingAngle) {
        remainingAngle = left;
        return false;
    }
    curAngle = targetAngle;
    remainingAngle = 0;
    return true;
}

void CArchiArrowEntity::MoveHand(float dt, float direction)
{
    hand += step * (dt * direction);
    if (visual)
        visual->SetVector("entity.pos", hand.x, hand.y);
}

bool CArchiArrowEntity::Reached(const TVec2& point, float within, float direction) const
{
    const TVec2 off = hand - point;
    // Gone past: a long frame can carry the hand through the circle (and on for ever).
    return off.Length() < within || (off.x * step.x + off.y * step.y) * direction >= 0;
}

void CArchiArrowEntity::Update(float dt)
{
    CEntity::Update(dt);
    // The arm works for its puzzle only while it stands in it; the tiles it
    // holds are passed over once they have left the view.
    CArcimboldoView* view = Game();
    if (!view)
        return;
    CArchiLetterEntity* const pair[] = {first.In(*view), second.In(*view)};
    switch (state) {
    case kIdle:
        // Once the word stands there is nothing more to fetch: the arm swings back to rest.
        if (view->IsWon() && !fetchPending && targetAngle != kRestAngle) {
            targetAngle = kRestAngle;
            remainingAngle = std::fabs(targetAngle - curAngle);
        }
        if (TurnStep(dt) && fetchPending)
            state = kTurned;
        if (visual)
            visual->SetFloat("entity.angle", curAngle);
        break;
    case kTurned:
        if (curAngle == targetAngle)
            state = kReach;
        break;
    case kReach:
        MoveHand(dt, 1);
        if (Reached(goal, kReachWithin, 1)) {
            state = kPullBack;
            for (CArchiLetterEntity* tile : pair) {
                if (tile && tile->curSlot && tile->curSlot->tile.GetRaw() == tile)
                    tile->curSlot->tile = nullptr;
                if (tile)
                    tile->carried = true;
            }
        }
        break;
    case kPullBack:
        MoveHand(dt, -1);
        for (CArchiLetterEntity* tile : pair)
            if (tile)
                tile->SetPosition(tile->GetPosition() - step * dt);
        if (Reached(home, kHomeWithin, -1)) {
            state = kTurn;
            targetAngle = kDeliverAngle;
            remainingAngle = std::fabs(targetAngle - curAngle);
        }
        break;
    case kTurn:
        if (TurnStep(dt)) {
            state = kWait;
            goal = kDeliverGoal;
            step = kDeliverStep;
        } else {
            // The carried pair swings round the arm's home with it.
            for (CArchiLetterEntity* tile : pair) {
                if (!tile)
                    continue;
                TVec2 off = tile->GetPosition() - home;
                off.Rotate(-speed * dt);
                tile->SetPosition(home + off);
            }
        }
        if (visual)
            visual->SetFloat("entity.angle", curAngle);
        break;
    default:
        Deliver(*view, pair[0], pair[1], dt);
        break;
    }
}

void CArchiArrowEntity::Deliver(CArcimboldoView& view, CArchiLetterEntity* one, CArchiLetterEntity* two, float dt)
{
    if (state == kWait) {
        SArchiSlot* last = view.GetSlot(10);
        SArchiSlot* before = view.GetSlot(9);
        if (!last || !before || view.TileIn(*last) || (one && view.TileIn(*before)))
            return;
        if (two) {
            two->carried = false;
            last->tile = two;
            two->curSlot = last;
            two->prevSlot = before;
            two->MoveTo(*last);
        }
        if (one) {
            one->carried = false;
            before->tile = one;
            one->curSlot = before;
            one->prevSlot = view.GetSlot(8);
            one->MoveTo(*before);
        }
        state = kPut;
    } else if (state == kPut) {
        MoveHand(dt, 1);
        if (Reached(goal, kReachWithin, 1))
            state = kReturn;
    } else if (state == kReturn) {
        MoveHand(dt, -1);
        if (Reached(home, kHomeWithin, -1)) {
            state = kIdle;
            fetchPending = false;
            first = second = nullptr;
            view.CheckWord();
            view.RefreshPieceHover();
        }
    }
}

// ---- the view ----

CArcimboldoView::CArcimboldoView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "ARCIMBOLDOVIEW";
    CArcimboldoView::Load(element);
    if (InitFlag || GetValue("letter") == "true")
        if (CBaseEntity* tile = FindEntity(kHiddenTile))
            tile->SetValue("draw", "true");
}

CArcimboldoView::~CArcimboldoView() = default;

CView* CreateArcimboldoView(TXmlNode& element, IQuest* quest) { return new CArcimboldoView(element, quest); }

void CArcimboldoView::CreateEntity(TXmlNode& element)
{
    if (element.IsName("ARROW")) {
        arm = MakePuzzleEntity<CArchiArrowEntity>(*this, element, this);
        return;
    }
    if (!element.IsName("LETTER"))
        return;
    auto* tile = MakePuzzleEntity<CArchiLetterEntity>(*this, element);
    tiles[tile->GetId()] = tile;
    const int n = ReadWhole(*tile, "slot", kCoordinateRange);
    if (n < 0 || n >= kSlots || slots.count(n)) {
        LogError("letter view %s: the tile %s stands in no free slot (\"%s\"): it stays out of the row",
                 GetName().c_str(), tile->GetId().c_str(), tile->GetValue("slot").c_str());
        return;
    }
    auto slot = std::make_unique<SArchiSlot>();
    slot->tile = tile;
    const TVec2 at = tile->GetPosition();
    slot->homeX = at.x;
    slot->homeY = at.y;
    slots[n] = std::move(slot);
}

void CArcimboldoView::Load(TXmlNode& element)
{
    CMiniGame::Load(element);
    playable = arm.GetRaw() && static_cast<int>(slots.size()) == kSlots;
    if (!playable) {
        LogError("letter view %s: %s: the tiles are only shown", GetName().c_str(),
                 arm.GetRaw() ? "the row has empty slots" : "no arm (ARROW)");
        return;
    }
    for (int n = 1; n < kSlots; ++n) {
        slots[n]->prev = slots[n - 1].get();
        slots[n]->tile.GetRaw()->curSlot = slots[n].get();
        slots[n]->tile.GetRaw()->prevSlot = slots[n - 1].get();
    }
    slots[0]->tile.GetRaw()->curSlot = slots[0].get();
    // A finished game stands in the row its tiles' layers give: shuffled at
    // every build it would change each time the solved view is made again.
    if (!IsWon())
        Shuffle();
    LogEvent("view", "%s tiles %s", GetName().c_str(), Row().c_str());
    SortEntities();
}

int CArcimboldoView::ShuffleSlot(int draw)
{
    // The top draw would name slot 11, which does not exist.
    return std::min(TruncToInt(static_cast<double>(draw) / kRandMax * 10) + 1, 10);
}

void CArcimboldoView::Shuffle()
{
    EngineSrandFromClock();
    for (int n = 1; n < kSlots; ++n)
        SwapSlots(n, ShuffleSlot(EngineRand()));
}

void CArcimboldoView::SwapSlots(int a, int b)
{
    SArchiSlot* one = GetSlot(a);
    SArchiSlot* other = GetSlot(b);
    CArchiLetterEntity* x = one ? TileIn(*one) : nullptr;
    CArchiLetterEntity* y = other ? TileIn(*other) : nullptr;
    if (!x || !y || a == b)
        return;
    std::swap(x->curSlot, y->curSlot);
    std::swap(x->prevSlot, y->prevSlot);
    one->tile = y;
    other->tile = x;
    y->PlaceOn(*one);
    x->PlaceOn(*other);
}

SArchiSlot* CArcimboldoView::GetSlot(int n) const
{
    const auto found = slots.find(n);
    return found == slots.end() ? nullptr : found->second.get();
}

std::string CArcimboldoView::Row(const char* empty) const
{
    std::string row;
    for (int n = 0; n < kSlots; ++n) {
        const SArchiSlot* slot = GetSlot(n);
        const CArchiLetterEntity* tile = slot ? TileIn(*slot) : nullptr;
        row += tile ? tile->letter : std::string(empty);
    }
    return row;
}

std::string CArcimboldoView::RowAfterFetch(int e) const
{
    std::vector<std::string> letters;
    for (int n = 0; n < kSlots; ++n) {
        const SArchiSlot* slot = GetSlot(n);
        const CArchiLetterEntity* tile = slot ? TileIn(*slot) : nullptr;
        letters.push_back(tile ? tile->letter : std::string());
    }
    if (e < 0 || e + 1 >= kSlots)
        return Row("");
    std::string row;
    for (int n = 0; n < kSlots; ++n)
        if (n != e && n != e + 1)
            row += letters[static_cast<size_t>(n)];
    return row + letters[static_cast<size_t>(e)] + letters[static_cast<size_t>(e + 1)];
}

int CArcimboldoView::SlotUnder(int x, int y)
{
    int found = -1;
    // A won row has no tile to hover: the arm stays at rest.
    if (IsWon())
        return found;
    for (int n = 0; n < kSlots; ++n)
        if (SArchiSlot* slot = GetSlot(n); slot && TileIn(*slot) && TileIn(*slot)->HitTest(TPoint(x, y)))
            found = n;
    return found;
}

bool CArcimboldoView::OnMouseMove(int x, int y)
{
    CView::OnMouseMove(x, y);
    CArchiArrowEntity* reach = GetArm();
    if (!playable || !InitFlag || !reach || !reach->IsIdle())
        return true;
    const int e = SlotUnder(x, y);
    for (CArchiLetterEntity* tile : InView(tiles, *this))
        tile->SetLit(false);
    hoverFlag = e >= 0;
    if (!hoverFlag)
        return true;
    CArchiLetterEntity* tile = TileIn(*slots[e]);
    tile->SetLit(true);
    if (CArchiLetterEntity* next = e < kSlots - 1 ? TileIn(*slots[e + 1]) : nullptr) {
        next->SetLit(true);
        const TVec2 a = tile->GetPosition(), b = next->GetPosition();
        reach->Aim(a.x, a.y, b.x, b.y);
    }
    return true;
}

bool CArcimboldoView::OnMouseDown(int x, int y)
{
    CView::OnMouseDown(x, y);
    CArchiArrowEntity* reach = GetArm();
    if (!playable || !InitFlag || !reach || !reach->IsIdle())
        return true;
    const int e = SlotUnder(x, y);
    if (e < 0)
        return true;
    // The last tile has no right neighbour; a neighbour still sliding in is not there yet.
    if (CArchiLetterEntity* next = e < kSlots - 1 ? TileIn(*slots[e + 1]) : nullptr) {
        // The fetch that spells the word wins: the arm's work that follows
        // (about two seconds) cannot lose it.
        if (RowAfterFetch(e) == kWord)
            DecideWin();
        reach->Fetch(TileIn(*slots[e]), next);
        if (quest)
            quest->PlaySound(kFetchSound);
    }
    for (CArchiLetterEntity* tile : InView(tiles, *this))
        tile->SetLit(false);
    return true;
}

void CArcimboldoView::CheckWord()
{
    LogEvent("view", "%s tiles %s", GetName().c_str(), Row().c_str());
    FinishWhenWon(Row("") == kWord);
}
