// The pedestal gem-ring puzzle: a clicked gem makes its two ring neighbours
// change places until every gem stands on its own place.
#include "minigames/CMiniPedestalView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "animation/CHighlight.h"
#include "engine/audio/TSound.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "ui/IQuest.h"
#include "scene/entities/CVisual.h"

namespace {
// The glow of a gem on its place or under the mouse.
constexpr float kGlowLevel = 0.25f;
constexpr float kGlowFade = 0.5f;
constexpr float kGlowSpeed = 0.4f;
// A move lasts a second; neighbours further apart than this go across the seam.
constexpr float kMoveTime = 1;
constexpr float kSeam = 3.0f;
constexpr float kTurn = 6.2831f;
// The clicked gem draws over the two travelling ones.
constexpr int kClickedLevel = 9;
constexpr int kTravelLevel = 1;
const char* const kStone = "kamen_on";
const char* const kSky = "lightsky";
} // namespace

// ---- gem ----

CPedestalGemEntity::CPedestalGemEntity(TXmlNode& element, IView* owner_, CVisual* visual_, CMiniPedestalView* game_)
    : CMiniGameEntity(element, owner_, visual_), p1(element.GetAttribute("p1")), p2(element.GetAttribute("p2")),
      game(game_), highlight(std::make_unique<CHighlight>(kGlowLevel, kGlowFade, kGlowFade)),
      defAngle(static_cast<float>(ReadNumber(*owner_, element, "mDefAngle", kCoordinateRange)))
{
    kind = "GEM";
    SetValue("pick", "false");
    highlight->speed = kGlowSpeed;
    if (visual) {
        visual->AttachHighlight(highlight.get());
        // The picture stays where its layer put it and turns about the pivot.
        visual->SetVector("entity.center", kPivotX, kPivotY);
        const TVec2 p = visual->GetVector("entity.pos"), s = visual->GetVector("size");
        visual->SetPos(static_cast<int>(p.x - s.x / 2 + kPivotX), static_cast<int>(p.y - s.y / 2 + kPivotY));
    }
    SetAngle(defAngle);
    if (game)
        sound = game->NewSound(game->GetSoundName());
}

CPedestalGemEntity::~CPedestalGemEntity() = default;

void CPedestalGemEntity::SetAngle(float value)
{
    angle = value;
    if (visual)
        visual->SetFloat("entity.angle", angle);
}

bool CPedestalGemEntity::OnClick(int x, int y)
{
    if (!game || !game->IsInit() || game->IsDone() || game->GetMovingCount() != 0)
        return true;
    if (!visual || !visual->HitTestSprite(TPoint(x, y)))
        return false;
    game->StartMove(*this);
    CMiniGame::RestartSound(sound.get(), game->GetSoundName());
    return true;
}

void CPedestalGemEntity::TurnTo(const CPedestalGemEntity& target)
{
    moving = 1;
    moveTime = 0;
    if (game)
        game->NoteTravel(*this);
    const float a = target.angle, b = angle;
    float goal = a;
    if (std::fabs(a - b) > kSeam)
        goal = b < a ? a - kTurn : a + kTurn;
    turn = BezierCurve{TVec2(b, a), TVec2(b, a), TVec2(goal, a), TVec2(goal, a)};
}

void CPedestalGemEntity::Update(float dt)
{
    if (moving) {
        moveTime += dt;
        TVec2 at;
        if (moveTime < kMoveTime) {
            CubicBezierPoint(at, turn, moveTime);
            SetAngle(at.x);
        } else {
            moveTime = kMoveTime;
            moving = 0;
            CubicBezierPoint(at, turn, moveTime);
            SetAngle(at.y);
            CheckRight();
            // Only a gem still on the ring judges it (one in flight to the hand does not).
            if (game && owner == game)
                game->CheckWin();
        }
    }
    CEntity::Update(dt);
    highlight->Update(dt);
}

void CPedestalGemEntity::CheckRight()
{
    right = std::fabs(angle - defAngle) < kRightTolerance;
    highlight->SetLit(right);
}

bool CPedestalGemEntity::Hover(const TPoint& point)
{
    if ((game && game->GetMovingCount() != 0) || right)
        return false;
    return FollowHover(*highlight, hovered, visual && visual->HitTestSprite(point));
}

void CPedestalGemEntity::Unhover()
{
    if (hovered)
        FollowHover(*highlight, hovered, false);
}

// ---- view ----

CMiniPedestalView::CMiniPedestalView(TXmlNode& element, IQuest* quest)
    : CMiniGame(element, quest), soundName(element.GetAttribute("sound"))
{
    kind = "MINIPEDESTALVIEW";
    CMiniPedestalView::Load(element);
    if (InitFlag)
        CMiniPedestalView::Init();
}

CMiniPedestalView::~CMiniPedestalView() = default;

CView* CreateMiniPedestalView(TXmlNode& element, IQuest* quest) { return new CMiniPedestalView(element, quest); }

void CMiniPedestalView::Load(TXmlNode& element)
{
    CMiniGame::Load(element);
    const int times = ReadWhole(*this, element, "randomize", kTurnsRange);
    // A ring solved, or won before this build, stands as it was saved: turned
    // again at every build it would change each time the view is made.
    if (!IsWon())
        TurnAtRandom(gems, times, [this](CPedestalGemEntity& gem) { ShuffleMove(gem); });
    SortEntities();
    if (InitFlag)
        for (CPedestalGemEntity* gem : InView(gems, *this))
            gem->CheckRight();
    if (EventLogEnabled()) {
        std::string ring;
        for (CPedestalGemEntity* gem : InView(gems, *this)) {
            char angle[32];
            std::snprintf(angle, sizeof angle, "%.2f", gem->GetAngle());
            ring += " " + gem->GetId() + ":" + angle;
        }
        LogEvent("view", "%s ring%s", GetName().c_str(), ring.c_str());
    }
}

void CMiniPedestalView::CreateEntity(TXmlNode& element)
{
    if (!element.IsName("GEM"))
        return;
    const std::string id = element.GetAttribute("id");
    auto* gem = MakePuzzleEntity<CPedestalGemEntity>(*this, element, this);
    if (!gems.emplace(id, gem).second)
        LogError("pedestal view %s: a second gem %s is not on the ring", GetName().c_str(), id.c_str());
}

// ---- input ----

bool CMiniPedestalView::OnMouseUp(int x, int y)
{
    CView::OnMouseUp(x, y);
    return true;
}

bool CMiniPedestalView::OnMouseMove(int x, int y)
{
    CView::OnMouseMove(x, y);
    if (!InitFlag || DoneFlag)
        return true;
    bool taken = false;
    for (CPedestalGemEntity* gem : InView(gems, *this)) {
        if (taken)
            gem->Unhover();
        else
            taken = gem->Hover(TPoint(x, y));
    }
    return true;
}

void CMiniPedestalView::Update(float dt)
{
    CMiniGame::Update(dt);
    FinishWithoutStone();
}

CPedestalGemEntity* CMiniPedestalView::FindGem(const std::string& id) const { return FindInView(gems, id, *this); }

int CMiniPedestalView::GetMovingCount() const
{
    // Only a gem of the ring counts: another of the same id is no piece of it.
    int moving = 0;
    for (const TSafePointer<CPedestalGemEntity*>& weak : travelling)
        if (CPedestalGemEntity* gem = weak.GetRaw(); gem && gem->IsMoving() && gem->GetOwner() == this)
            moving += FindIn(gems, gem->GetId()) == gem;
    return moving;
}

void CMiniPedestalView::NoteTravel(CPedestalGemEntity& gem)
{
    std::erase_if(travelling, [&gem](const TSafePointer<CPedestalGemEntity*>& weak) {
        return !weak || !weak->IsMoving() || weak.GetRaw() == &gem;
    });
    travelling.emplace_back(&gem);
}

bool CMiniPedestalView::Relink(CPedestalGemEntity& gem, CPedestalGemEntity*& left, CPedestalGemEntity*& rightGem)
{
    left = FindGem(gem.p1);
    rightGem = FindGem(gem.p2);
    CPedestalGemEntity* ll = left ? FindGem(left->p1) : nullptr;
    CPedestalGemEntity* rr = rightGem ? FindGem(rightGem->p2) : nullptr;
    // A ring of fewer than four gems, or one whose links name nothing or
    // loop back early, cannot swap: LL, L, gem, R, RR must differ (LL and RR
    // are one gem on a ring of four).
    const auto apart = [&](const CPedestalGemEntity* outer) {
        return outer && outer != left && outer != &gem && outer != rightGem;
    };
    if (!left || !rightGem || left == &gem || rightGem == &gem || left == rightGem || !apart(ll) || !apart(rr)) {
        LogErrorOnce("pedestal view %s: the ring is broken at %s: its neighbours do not move", GetName().c_str(),
                     gem.GetId().c_str());
        return false;
    }
    gem.p1 = rightGem->GetId();
    gem.p2 = left->GetId();
    rightGem->p1 = ll->GetId();
    rightGem->p2 = gem.GetId();
    left->p1 = gem.GetId();
    left->p2 = rr->GetId();
    ll->p2 = rightGem->GetId();
    rr->p1 = left->GetId();
    return true;
}

void CMiniPedestalView::ShuffleMove(CPedestalGemEntity& gem)
{
    CPedestalGemEntity *left = nullptr, *rightGem = nullptr;
    if (!Relink(gem, left, rightGem))
        return;
    const float a = left->GetAngle();
    left->SetAngle(rightGem->GetAngle());
    rightGem->SetAngle(a);
}

void CMiniPedestalView::StartMove(CPedestalGemEntity& gem)
{
    CPedestalGemEntity* left = FindGem(gem.p1);
    CPedestalGemEntity* rightGem = FindGem(gem.p2);
    if (gem.GetVisual())
        gem.GetVisual()->level = kClickedLevel;
    for (CPedestalGemEntity* side : {left, rightGem})
        if (side && side->GetVisual())
            side->GetVisual()->level = kTravelLevel;
    if (!Relink(gem, left, rightGem))
        return;
    LogEvent("view", "%s: %s swaps %s and %s", GetName().c_str(), gem.GetId().c_str(), left->GetId().c_str(),
             rightGem->GetId().c_str());
    left->TurnTo(*rightGem);
    rightGem->TurnTo(*left);
    SortEntities();
    // The move that brings the ring home wins: the gems' travel and the
    // stone's animation that follow cannot lose it (no gem takes a click meanwhile).
    std::vector<CPedestalGemEntity*> ring = InView(gems, *this);
    if (AllInView(gems, *this) && std::all_of(ring.begin(), ring.end(), [](auto* g) { return g->EndsRight(); }))
        DecideWin();
}

void CMiniPedestalView::CheckWin()
{
    if (!AllInView(gems, *this))
        return;
    for (CPedestalGemEntity* gem : InView(gems, *this))
        if (!gem->IsRight())
            return;
    // Won here: the stone's animation that follows finishes the puzzle, and a
    // quit, a save or a kill meanwhile keeps the win.
    DecideWin();
    ShowSolved();
}

void CMiniPedestalView::ShowSolved()
{
    if (!quest)
        return;
    sceneryShown = true;
    quest->SetValue(kStone, "draw", "true");
    quest->SetAnimation(kStone, "done");
    quest->SetAnimation(kSky, "light");
    FinishWithoutStone();
}

void CMiniPedestalView::FinishWithoutStone()
{
    if (!sceneryShown || !CanFinish() || FindEntity(kStone))
        return;
    LogErrorOnce("pedestal view %s: no \"%s\" in the view to report the completion: the ring finishes itself",
                 GetName().c_str(), kStone);
    FinishWhenWon(true);
}

// ---- puzzle ----

void CMiniPedestalView::Init()
{
    CMiniGame::Init();
    for (CPedestalGemEntity* gem : InView(gems, *this))
        gem->CheckRight();
}

bool CMiniPedestalView::PlayEnding(bool fastForward)
{
    // A view built won after its winning move, before the stone showed, shows
    // it now; a stone already shown (whose own end asks here) plays no second time.
    CBaseEntity* stone = FindEntity(kStone);
    if (fastForward && !(stone && stone->GetValue("draw") == "true"))
        ShowSolved();
    return false;
}

bool CMiniPedestalView::OnSkip()
{
    ShowSolved();
    return false;
}
