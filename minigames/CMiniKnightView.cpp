// The knight puzzle: knights jump between cells that name each other, until
// every coloured cell holds a knight of its colour.
#include "minigames/CMiniKnightView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "animation/CHandle.h"
#include "animation/CHighlight.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"

namespace {
const char* const kShownKnight = "knight_white_1";
const char* const kJumpSound = "chess_up";
const char* const kLandSound = "chess_set";
constexpr float kDefaultGlow = 0.9f;
constexpr float kDefaultFlashSpeed = 1.0f;
constexpr float kGlowFade = 0.2f;

// The sprite model "entity" of an entity's visual, null without one.
CSpriteAnimModel* EntitySprite(CEntity& entity)
{
    CAnimator* animator = entity.GetVisual() ? entity.GetVisual()->GetAnimator() : nullptr;
    return animator ? SafeCast<CSpriteAnimModel>(animator->GetModel("entity")) : nullptr;
}
} // namespace

// ---- cell ----

CKnightCellEntity::CKnightCellEntity(TXmlNode& element, IView* owner_, CVisual* visual_, CMiniKnightView* game_)
    : CMiniGameEntity(element, owner_, visual_), game(game_)
{
    kind = "CELL";
    knightId = GetValue("knight");
    colour = GetValue("color");
    c1 = GetValue("c1");
    c2 = GetValue("c2");
    state = knightId.empty() ? kFree : kOccupied;
    if (visual)
        visual->level = CMiniKnightView::kCellLevel;
    highlight = std::make_unique<CHighlight>(static_cast<float>(ReadPositive(*this, "max_trans", kSizeRange, kDefaultGlow)),
                                             kGlowFade, kGlowFade);
    highlight->speed = static_cast<float>(ReadPositive(*this, "flash_speed", kSpeedRange, kDefaultFlashSpeed));
    if (CSpriteAnimModel* sprite = EntitySprite(*this))
        sprite->SetHighlight(highlight.get());
}

CMiniKnightView* CKnightCellEntity::Game() const { return owner == game ? game : nullptr; }

CKnightCellEntity::~CKnightCellEntity() = default;

bool CKnightCellEntity::Click(int x, int y)
{
    CMiniKnightView* view = Game();
    if (!view || view->IsDone() || !visual || !visual->HitTestPixel(TPoint(x, y)))
        return false;
    view->ClickCell(*this);
    return true;
}

void CKnightCellEntity::HoverTest(int x, int y)
{
    CMiniKnightView* view = Game();
    if (!view || view->IsDone() || view->GetState() != CMiniKnightView::kIdle || state == kTarget)
        return;
    if (visual && visual->HitTestPixel(TPoint(x, y)) && !knightId.empty()) {
        hovered = true;
        Glow(true);
    } else if (hovered) {
        hovered = false;
        Glow(false);
    }
}

void CKnightCellEntity::Update(float dt)
{
    CEntity::Update(dt);
    highlight->Update(dt);
}

void CKnightCellEntity::Mark()
{
    if (state == kOccupied)
        return;
    state = kTarget;
    highlight->SetPulse(true);
}

void CKnightCellEntity::Unmark()
{
    if (state != kTarget)
        return;
    state = kFree;
    highlight->SetPulse(false);
}

void CKnightCellEntity::Glow(bool on) { highlight->SetLit(on); }

void CKnightCellEntity::SetKnight(const std::string& knight)
{
    knightId = knight;
    state = knight.empty() ? kFree : kOccupied;
}

TVec2 CKnightCellEntity::StandPoint() const
{
    if (auto* vector = SafeCast<CVectorHandle>(visual ? visual->GetHandle("entity.pos") : nullptr))
        return vector->Get();
    const TPoint at = visual ? visual->GetPos() : TPoint();
    return TVec2(static_cast<float>(at.x), static_cast<float>(at.y));
}

// ---- knight ----

CKnightGameEntity::CKnightGameEntity(TXmlNode& element, IView* owner_, CVisual* visual_, CMiniKnightView* game_)
    : CMiniGameEntity(element, owner_, visual_), colour(element.GetAttribute("color")), game(game_)
{
    kind = "KNIGHT";
    if (visual)
        visual->level = kRestLevel;
}

CMiniKnightView* CKnightGameEntity::Game() const { return owner == game ? game : nullptr; }

void CKnightGameEntity::Jump(const TVec2& a, const TVec2& b)
{
    // Across first, then down or up.
    const TVec2 corner(b.x, a.y);
    path = BezierCurve{a, corner, corner, b};
    time = 0;
    jumping = 1;
    if (visual)
        visual->level = kJumpLevel;
}

void CKnightGameEntity::Update(float dt)
{
    if (jumping) {
        time += dt;
        if (time >= kJumpTime) {
            time = kJumpTime;
            jumping = 0;
            // The landed knight draws at the cells' level; it stays over its
            // cell because the list keeps it after them until the next sort.
            if (visual)
                visual->level = kLandedLevel;
            if (CMiniKnightView* view = Game())
                view->Landed();
            if (IQuest* quest = owner ? owner->GetQuest() : nullptr)
                quest->PlaySound(kLandSound);
        }
        TVec2 at;
        CubicBezierPoint(at, path, time / kJumpTime);
        if (visual)
            visual->SetVector("entity.pos", at.x, at.y);
    }
    CEntity::Update(dt);
}

// ---- view ----

CMiniKnightView::CMiniKnightView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "MINIKNIGHTVIEW";
    CMiniGame::Load(element);
    CheckCellKnights();
    if (IsWon())
        StandSolved();
    if (InitFlag)
        CMiniKnightView::Init();
    if (EventLogEnabled()) {
        std::string standing;
        for (CKnightCellEntity* cell : InView(cells, *this))
            if (!cell->knightId.empty())
                standing += " " + cell->GetId() + ":" + cell->knightId;
        LogEvent("view", "%s knights%s", GetName().c_str(), standing.c_str());
    }
}

CMiniKnightView::~CMiniKnightView() = default;

CView* CreateMiniKnightView(TXmlNode& element, IQuest* quest) { return new CMiniKnightView(element, quest); }

void CMiniKnightView::CheckCellKnights()
{
    std::vector<std::string> standing;
    for (CKnightCellEntity* cell : InView(cells, *this)) {
        if (cell->knightId.empty())
            continue;
        const bool known = FindKnight(cell->knightId) != nullptr;
        const bool twice = std::find(standing.begin(), standing.end(), cell->knightId) != standing.end();
        if (known && !twice) {
            standing.push_back(cell->knightId);
            continue;
        }
        LogError("knight view %s: the cell %s names %s knight %s: the cell is empty", GetName().c_str(),
                 cell->GetId().c_str(),
                 known ? "the already placed" : "no", cell->knightId.c_str());
        cell->SetKnight("");
    }
}

void CMiniKnightView::StandSolved()
{
    std::vector<CKnightGameEntity*> left = InView(knights, *this);
    const std::vector<CKnightCellEntity*> board = InView(cells, *this);
    std::map<std::string, CKnightCellEntity*> home;
    for (CKnightCellEntity* cell : board) {
        if (!cell->knightId.empty())
            home[cell->knightId] = cell;
        cell->SetKnight("");
    }
    const auto stand = [](CKnightGameEntity& knight, CKnightCellEntity& cell) {
        cell.SetKnight(knight.GetId());
        const TVec2 at = cell.StandPoint();
        if (knight.GetVisual())
            knight.GetVisual()->SetVector("entity.pos", at.x, at.y);
    };
    for (CKnightCellEntity* cell : board) {
        if (cell->colour.empty())
            continue;
        auto it = std::find_if(left.begin(), left.end(),
                               [&colour = cell->colour](CKnightGameEntity* k) { return k->colour == colour; });
        if (it == left.end())
            continue;
        stand(**it, *cell);
        left.erase(it);
    }
    // The others keep their cell when it is free, else take the first free one.
    for (CKnightGameEntity* knight : left) {
        CKnightCellEntity* onto = home.count(knight->GetId()) ? home[knight->GetId()] : nullptr;
        if (onto && !onto->knightId.empty())
            onto = nullptr;
        for (auto it = board.begin(); !onto && it != board.end(); ++it)
            if ((*it)->knightId.empty())
                onto = *it;
        if (onto)
            stand(*knight, *onto);
    }
}

void CMiniKnightView::CreateEntity(TXmlNode& element)
{
    const std::string id = element.GetAttribute("id");
    if (element.IsName("CELL")) {
        if (cells.count(id)) {
            LogError("knight view %s: a second cell %s is left out", GetName().c_str(), id.c_str());
            return;
        }
        cells[id] = MakePuzzleEntity<CKnightCellEntity>(*this, element, this);
    } else if (element.IsName("KNIGHT")) {
        if (knights.count(id)) {
            LogError("knight view %s: a second knight %s is left out", GetName().c_str(), id.c_str());
            return;
        }
        knights[id] = MakePuzzleEntity<CKnightGameEntity>(*this, element, this);
    }
}

// ---- input ----

bool CMiniKnightView::OnMouseDown(int x, int y)
{
    CView::OnMouseDown(x, y);
    // A knight that left the view in the air never lands.
    const std::vector<CKnightGameEntity*> present = InView(knights, *this);
    if (state == kJumping &&
        std::none_of(present.begin(), present.end(), [](CKnightGameEntity* knight) { return knight->jumping != 0; }))
        state = kIdle;
    if (InitFlag && !DoneFlag)
        for (CKnightCellEntity* cell : InView(cells, *this))
            cell->Click(x, y);
    return true;
}

bool CMiniKnightView::OnMouseMove(int x, int y)
{
    CView::OnMouseMove(x, y);
    if (InitFlag && !DoneFlag)
        for (CKnightCellEntity* cell : InView(cells, *this))
            cell->HoverTest(x, y);
    return true;
}

void CMiniKnightView::ClickCell(CKnightCellEntity& cell)
{
    if (state == kIdle) {
        if (cell.state != CKnightCellEntity::kOccupied || GetSelectedCell())
            return;
        selectedCell = &cell;
        MarkTargets(cell, true);
        cell.Glow(true);
        state = kSelected;
        return;
    }
    // A selected cell that has left the view is selected no more.
    CKnightCellEntity* selected = GetSelectedCell();
    if (state == kSelected && !selected) {
        for (CKnightCellEntity* target : InView(cells, *this))
            target->Unmark();
        state = kIdle;
    }
    if (state != kSelected || !selected)
        return;
    CKnightCellEntity& from = *selected;
    CKnightGameEntity* knight = cell.state == CKnightCellEntity::kTarget ? FindKnight(from.knightId) : nullptr;
    MarkTargets(from, false);
    from.Glow(false);
    selectedCell = nullptr;
    state = kIdle;
    if (!knight)
        return;
    knight->Jump(from.StandPoint(), cell.StandPoint());
    SortEntities();
    LogEvent("view", "%s: %s jumps from %s to %s", GetName().c_str(), knight->GetId().c_str(), from.GetId().c_str(),
             cell.GetId().c_str());
    from.SetKnight("");
    cell.SetKnight(knight->GetId());
    state = kJumping;
    if (quest)
        quest->PlaySound(kJumpSound);
    // The jump onto the last colour wins: the knight's flight cannot lose it.
    if (KnightsOnTheirColours())
        DecideWin();
}

void CMiniKnightView::MarkTargets(CKnightCellEntity& cell, bool on)
{
    for (const std::string& id : {cell.c1, cell.c2})
        if (CKnightCellEntity* target = FindCell(id)) {
            if (on)
                target->Mark();
            else
                target->Unmark();
        }
}

void CMiniKnightView::Landed()
{
    CheckWin();
    state = kIdle;
    RefreshPieceHover();
}

void CMiniKnightView::CheckWin() { FinishWhenWon(KnightsOnTheirColours()); }

bool CMiniKnightView::KnightsOnTheirColours() const
{
    // A cell that has left the view is never right.
    bool all = AllInView(cells, *this);
    for (CKnightCellEntity* cell : InView(cells, *this)) {
        if (cell->colour.empty())
            continue;
        const CKnightGameEntity* knight = FindKnight(cell->knightId);
        all = all && knight && knight->colour == cell->colour;
    }
    return all;
}

CKnightCellEntity* CMiniKnightView::FindCell(const std::string& id) const { return FindInView(cells, id, *this); }

CKnightGameEntity* CMiniKnightView::FindKnight(const std::string& id) const { return FindInView(knights, id, *this); }

// ---- puzzle ----

void CMiniKnightView::Init()
{
    CMiniGame::Init();
    if (CBaseEntity* knight = FindEntity(kShownKnight))
        knight->SetValue("draw", "true");
}
