// The tower stacking puzzle: pieces lifted into the quest's hand and put on
// top of a stack whose top has a lower order, until "dest" is built.
#include "minigames/CMiniTowersView.h"

#include <optional>

#include "animation/CHighlight.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"

namespace {
const char* const kDest = "dest";
const char* const kBuf = "buf";
// The same text PieceId(0) makes, so PositionOn reaches this base's layer through a target of
// order 0.
const char* const kStartBase = "tower0";
const char* const kPiecePrefix = "tower";
const char* const kShadowSuffix = "_shad";
const char* const kPutSound = "bashni_set";
// The last piece of the finished stack on "dest".
constexpr int kPieceCount = 5;
constexpr float kGlowLevel = 0.7f;
constexpr float kGlowFade = 0.35f;

// PieceId(3) is "tower3". It serves both as an entity id (StackSolved, CheckDest) and as a layer
// name; PositionOn passes an order, so the layer it finds fits a piece only while the piece's
// order equals the number in its id.
std::string PieceId(int number) { return kPiecePrefix + std::to_string(number); }
} // namespace

// ---- piece ----

CMiniTower::CMiniTower(TXmlNode& element, IView* owner_, CVisual* visual_, CVisual* shadow_, CMiniTowersView* game_)
    : CMiniGameEntity(element, owner_, visual_), game(game_), shadow(shadow_),
      highlight(std::make_unique<CHighlight>(kGlowLevel, kGlowFade, kGlowFade))
{
    kind = "TOWER";
    order = ReadWhole(*this, "order", kCoordinateRange);
    CAnimator* animator = visual ? visual->GetAnimator() : nullptr;
    // Draw does not render the glow itself: it is handed to the sprite model, and a piece without
    // one simply gets no glow from here.
    if (auto* sprite = animator ? SafeCast<CSpriteAnimModel>(animator->GetModel("entity")) : nullptr)
        sprite->SetHighlight(highlight.get());
    // The distance between shadow and piece as the picture has them, kept so that PositionOn can
    // move both together. A piece at (100, 200) with its shadow at (105, 212) gives (5, 12).
    if (visual && shadow) {
        const TPoint at = visual->GetPos(), shade = shadow->GetPos();
        shadowOffset = TPoint(shade.x - at.x, shade.y - at.y);
    }
}

CMiniTower::~CMiniTower() = default;

// Looks the neighbours up by id, so it has to wait until every piece exists; the view's
// constructor calls it after Load. An id that names no piece gives null, and a null prev is what
// makes a base.
void CMiniTower::LinkStack()
{
    next = game ? game->FindTower(GetValue("next")) : nullptr;
    prev = game ? game->FindTower(GetValue("prev")) : nullptr;
}

// Answers only while the hand is empty. With a piece held, putting it down is left to
// CMiniTowerResponder::OnClick, which needs a held piece, so the two never act on the same click.
bool CMiniTower::OnClick(int x, int y)
{
    if (!game || game->GetSelected() || !HitTest(TPoint(x, y)))
        return false;
    return game->TryTake(*this);
}

bool CMiniTower::OnHover(int, int, int x, int y)
{
    hover = false;
    if (!game || !game->IsInit() || game->IsDone() || isSelected)
        return false;
    if (!HitTest(TPoint(x, y))) {
        if (hovered)
            SetHovered(false);
        return false;
    }
    // Only top pieces answer.
    if (next)
        return false;
    const CMiniTower* held = game->GetSelected();
    // The same rule as TryTake, so the glow announces what is allowed. With an empty hand anything
    // but a base glows; with a piece of order 3 held, a top of order 2 glows and one of order 4
    // does not.
    const bool fits = held ? order < held->order : static_cast<bool>(prev);
    if (fits && !hovered)
        SetHovered(true);
    // Set for a top piece under the pointer even when it does not fit and so does not glow.
    hover = true;
    return true;
}

void CMiniTower::SetHovered(bool on)
{
    hovered = on;
    highlight->SetLit(on);
}

// Unlinks the piece from the one below but leaves its own prev set. ReturnHeldPiece needs that
// link to find the stack again, and it keeps a held piece from counting as a base.
bool CMiniTower::Lift()
{
    CMiniTower* below = prev.GetRaw();
    IQuest* quest = owner ? owner->GetQuest() : nullptr;
    if (!quest)
        return false;
    if (below)
        below->next = nullptr;
    quest->CatchObj(id);
    // A piece the hand did not take stays on its stack.
    if (quest->GetHandItem() != this) {
        if (below)
            below->next = this;
        return false;
    }
    if (hovered)
        SetHovered(false);
    return true;
}

// Does not check the order, which is TryTake's task, and does not unlink the old stack, because
// Lift has already done so. The target must be the top of its stack, or its link to the piece
// above is overwritten.
void CMiniTower::PutOn(CMiniTower& target)
{
    target.next = this;
    prev = &target;
    if (IQuest* quest = owner ? owner->GetQuest() : nullptr)
        quest->PutObj(id, owner->GetName(), "");
    PositionOn(target);
    if (game)
        game->RefreshPieceHover();
}

void CMiniTower::PlaceOn(CMiniTower& target)
{
    target.next = this;
    prev = &target;
    PositionOn(target);
}

// Takes the step from one piece to the next out of the start stack's layout and applies it where
// target stands now. The layers are found by order, not id, so bases of equal order share one
// layout.
void CMiniTower::PositionOn(CMiniTower& target)
{
    CVisual* look = target.GetVisual();
    if (!visual || !look)
        return;
    const TVec2 t = look->HasAttribute("entity.pos") ? look->GetVector("entity.pos")
                                                      : TVec2(static_cast<float>(look->GetPos().x),
                                                              static_cast<float>(look->GetPos().y));
    TLayeredImage* picture = owner ? owner->GetPicture() : nullptr;
    const std::string layout = "_tower" + std::to_string(target.order) + "_" + std::to_string(order);
    const std::optional<TPoint> a = LayerCentre(picture, layout);
    const std::optional<TPoint> b = LayerCentre(picture, PieceId(target.order));
    int x = TruncToInt(t.x), y = TruncToInt(t.y);
    if (a && b) {
        // With the layout layer's centre at (200, 300), the target's layer centred at (200, 340)
        // and the target now at (500, 340), x is 200 + (500 - 200) = 500 and y is 300 + (340 -
        // 340) = 300: the same 40 units higher, over the new place.
        x = TruncToInt(a->x + (t.x - b->x));
        y = TruncToInt(a->y + (t.y - b->y));
    } else {
        LogErrorOnce("towers view %s: no layer %s or %s: the piece is put where %s stands",
                     owner->GetName().c_str(), layout.c_str(), PieceId(target.order).c_str(),
                     target.GetId().c_str());
    }
    visual->SetPos(x, y);
    if (shadow)
        shadow->SetPos(x + shadowOffset.x, y + shadowOffset.y);
}

void CMiniTower::Draw()
{
    CEntity::Draw();
    if (next && shadow)
        shadow->Render();
}

void CMiniTower::Update(float dt)
{
    CEntity::Update(dt);
    highlight->Update(dt);
    if (shadow)
        shadow->Update(dt);
}

// ---- responder ----

CMiniTowerResponder::CMiniTowerResponder(TXmlNode& element, IView* owner_, CVisual* visual_, CMiniTowersView* game_)
    : CEntity(element, owner_, visual_), game(game_)
{
    kind = "RESPONDER";
    FindBase();
}

// Finds only a base created so far, so the call in the constructor may come too early; the view's
// constructor repeats it for zones still without one.
void CMiniTowerResponder::FindBase() { base = game ? game->FindTower(GetValue("base")) : nullptr; }

bool CMiniTowerResponder::OnClick(int x, int y)
{
    if (!game || !visual || !base || !game->GetSelected() || !visual->HitTestBox(TPoint(x, y)))
        return false;
    // The click may land anywhere in the zone, but the held piece goes on the stack's top. The
    // click counts as handled even when TryTake refuses the move.
    if (CMiniTower* top = game->TopOf(*base.GetRaw()))
        game->TryTake(*top);
    return true;
}

// ---- view ----

CMiniTowersView::CMiniTowersView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "MINITOWERSVIEW";
    // Loading belongs in this constructor: while the base class is being constructed, a virtual
    // call would not reach this class's CreateEntity, which fills towers and responders.
    CMiniGame::Load(element);
    for (CMiniTower* piece : GetTowers())
        piece->LinkStack();
    // A saved view lists its entities by level: a zone may come before its base.
    for (const TSafePointer<CMiniTowerResponder*>& zone : responders)
        if (zone && !zone->GetBase())
            zone->FindBase();
    CheckBaseOrders();
    if (IsWon())
        StackSolved();
    if (DoneFlag)
        CMiniGame::Finish();
    if (EventLogEnabled())
        LogEvent("view", "%s towers%s", GetName().c_str(), DescribeStacks().c_str());
}

CMiniTowersView::~CMiniTowersView() = default;

CView* CreateMiniTowersView(TXmlNode& element, IQuest* quest) { return new CMiniTowersView(element, quest); }

// Runs after LinkStack, since IsBase depends on prev. With pieces of order 1 to 5, a base of order
// 0 passes, while one of order 1 is reported: TryTake would refuse the piece of order 1 there.
// Without pieces nothing is reported.
void CMiniTowersView::CheckBaseOrders()
{
    std::optional<int> lowestPiece;
    for (CMiniTower* piece : GetTowers())
        if (!piece->IsBase() && (!lowestPiece || piece->order < *lowestPiece))
            lowestPiece = piece->order;
    for (CMiniTower* base : GetTowers())
        if (base->IsBase() && lowestPiece && base->order >= *lowestPiece)
            LogError("towers view %s: the base %s has the order %d, not below every piece's (%d): "
                     "some pieces never go on it",
                     GetName().c_str(), base->GetId().c_str(), base->order, *lowestPiece);
}

void CMiniTowersView::StackSolved()
{
    CMiniTower* top = FindTower(kDest);
    if (!top || !top->IsBase())
        return;
    // Drops the links upward from the view file's stacks. prev is kept on purpose: the loop below
    // asks IsBase, and PlaceOn then replaces it.
    for (CMiniTower* piece : GetTowers())
        if (piece->next)
            piece->next = nullptr;
    for (int number = 1; number <= kPieceCount; ++number) {
        CMiniTower* piece = FindTower(PieceId(number));
        if (!piece || piece == top || piece->IsBase())
            return;
        piece->PlaceOn(*top);
        top = piece;
    }
    SortEntities();
}

void CMiniTowersView::Save(TXmlNode& element)
{
    CMiniGame::Save(element);
    // While held, the piece belongs to the hand and not to the view's entity list, so it is
    // written separately.
    SaveHeldPiece(element);
}

void CMiniTowersView::CreateEntity(TXmlNode& element)
{
    if (element.IsName("TOWER")) {
        const std::string id = element.GetAttribute("id");
        CVisual* shadow = nullptr;
        if (id == kBuf || id == kDest) {
            // The two empty bases share the start base's shadow, moved by their offset from it.
            shadow = NewLayerVisual(std::string(kStartBase) + kShadowSuffix);
            const std::optional<TPoint> own = LayerCentre(picture, id);
            const std::optional<TPoint> start = LayerCentre(picture, kStartBase);
            if (own && start) {
                const TPoint at = shadow->GetPos();
                // With "tower0" centred at (150, 400) and "dest" at (450, 400), the copied shadow
                // moves 300 to the right and stays at its height.
                shadow->SetPos(at.x + own->x - start->x, at.y + own->y - start->y);
            }
        } else {
            shadow = NewLayerVisual(id + kShadowSuffix);
        }
        shadow->level = kShadowLevel;
        towers.emplace_back(MakePuzzleEntity<CMiniTower>(*this, element, shadow, this));
    } else if (element.IsName("RESPONDER")) {
        responders.emplace_back(MakePuzzleEntity<CMiniTowerResponder>(*this, element, this));
    }
}

void CMiniTowersView::OnClose()
{
    ReturnHeldPiece();
    CMiniGame::OnClose();
}

// ---- input ----

bool CMiniTowersView::OnRightMouseDown(int, int) { return true; }

// True means the move was allowed, not that it succeeded: the hand may still decline the piece in
// Lift. A covered piece is refused, and so is everything before the puzzle is initialised or once
// it is done.
bool CMiniTowersView::TryTake(CMiniTower& piece)
{
    if (!InitFlag || DoneFlag || piece.next)
        return false;
    CMiniTower* held = selected.GetRaw();
    if (!held) {
        if (piece.IsBase())
            return false;
    } else if (piece.order >= held->order) {
        return false;
    }
    TakeOrPut(piece);
    return true;
}

// Carries out a move that TryTake has allowed, without testing the orders again. A piece becomes
// selected only if Lift got it into the hand, so selected and the hand agree.
void CMiniTowersView::TakeOrPut(CMiniTower& piece)
{
    CMiniTower* held = selected.GetRaw();
    if (held == &piece)
        return;
    if (!held) {
        if (piece.Lift())
            Select(&piece);
        return;
    }
    if (quest)
        quest->PlaySound(kPutSound);
    held->PutOn(piece);
    held->isSelected = false;
    selected = nullptr;
    CheckDest();
}

void CMiniTowersView::Select(CMiniTower* piece)
{
    if (CMiniTower* before = selected.GetRaw())
        before->isSelected = false;
    selected = piece;
    if (!piece)
        return;
    piece->isSelected = true;
    if (piece->hovered)
        piece->SetHovered(false);
}

CMiniTower* CMiniTowersView::TopOf(CMiniTower& piece) const
{
    // Bounded: links read from damaged data may go round in a circle.
    CMiniTower* top = &piece;
    for (size_t steps = 0; top->next && steps <= towers.size(); ++steps)
        top = top->next.GetRaw();
    return top;
}

// Walks up from the base and stops at the first piece out of turn: tower2 lying directly on "dest"
// ends it at once, and tower1 with tower2 alone leaves top short of the last piece. The count also
// ends the walk if the links form a circle.
void CMiniTowersView::CheckDest()
{
    CMiniTower* dest = FindTower(kDest);
    if (!dest)
        return;
    CMiniTower* top = nullptr;
    int number = 1;
    for (CMiniTower* piece = dest->next.GetRaw(); piece && number <= kPieceCount; piece = piece->next.GetRaw()) {
        if (piece->GetId() != PieceId(number))
            return;
        top = piece;
        ++number;
    }
    // The last test refuses a stack that has something more on top of the fifth piece.
    if (top && top->GetId() == PieceId(kPieceCount) && !top->next)
        FinishWhenWon(true);
}

std::string CMiniTowersView::DescribeStacks() const
{
    std::string text;
    for (CMiniTower* base : GetTowers()) {
        if (!base->IsBase())
            continue;
        text += " " + base->GetId() + ":";
        // Bounded: links read from damaged data may go round in a circle.
        CMiniTower* piece = base->next.GetRaw();
        for (size_t steps = 0; piece && steps < towers.size(); ++steps, piece = piece->next.GetRaw())
            text += (steps ? "/" : "") + piece->GetId();
    }
    return text;
}

CMiniTower* CMiniTowersView::FindTower(const std::string& id) const
{
    // Keeps an empty "next", "prev" or "base" value from matching a piece that has an empty id.
    if (id.empty())
        return nullptr;
    for (const TSafePointer<CMiniTower*>& piece : towers)
        if (piece && piece->GetId() == id)
            return piece.GetRaw();
    return nullptr;
}

std::vector<CMiniTower*> CMiniTowersView::GetTowers() const
{
    std::vector<CMiniTower*> alive;
    for (const TSafePointer<CMiniTower*>& piece : towers)
        if (piece)
            alive.push_back(piece.GetRaw());
    return alive;
}

// The selection is dropped first, so it is gone even when the hand no longer holds the piece or
// the one below it has been destroyed; in those cases nothing is moved.
void CMiniTowersView::ReturnHeldPiece()
{
    CMiniTower* held = selected.GetRaw();
    if (!held)
        return;
    held->isSelected = false;
    selected = nullptr;
    CMiniTower* below = held->prev.GetRaw();
    if (!quest || quest->GetHandItem() != held || !below)
        return;
    LogEvent("hand", "%s back onto its stack", held->GetId().c_str());
    held->PutOn(*TopOf(*below));
}

// ---- puzzle ----

bool CMiniTowersView::OnSkip()
{
    ReturnHeldPiece();
    return true;
}

// Compares addresses, not ids, so an item from elsewhere with the same id is not mistaken for a
// piece. Pointers to destroyed pieces are null and match nothing.
bool CMiniTowersView::TakeBackFromHand(CBaseEntity& item)
{
    for (const TSafePointer<CMiniTower*>& piece : towers)
        if (piece.GetRaw() == &item)
            return true;
    return false;
}
