// The falling-bricks puzzle: shuffle, pick up, swap, and the fall that solves it.
#include "views/CBrickGameView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/audio/TSound.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TSprite.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TRandom.h"
#include "scene/entities/CBrickGameEntity.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"

CBrickGameView::CBrickGameView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "BRICKGAMEVIEW";
    pickName = GetValue("sound_get");
    dropName = GetValue("sound");
    pickSound = NewSound(pickName);
    dropSound = NewSound(dropName);
    CBrickGameView::Load(element);
    // A solved puzzle is shown after its fall.
    if (DoneFlag)
        ShowFallen();
}

CBrickGameView::~CBrickGameView() = default;

CView* CreateBrickGameView(TXmlNode& element, IQuest* quest) { return new CBrickGameView(element, quest); }

// ---- view ----

void CBrickGameView::Load(TXmlNode& element)
{
    // Without a speed the bricks would never fall and the puzzle never complete.
    const std::string speed = GetValue("fall_speed");
    if (speed.empty())
        LogError("brick view %s: fall_speed is not given: falling at %g", GetName().c_str(),
                 static_cast<double>(kDefaultFallSpeed));
    fallSpeed = static_cast<float>(
        ReadPositive("brick view", GetName(), "fall_speed", speed, kSpeedRange, kDefaultFallSpeed));
    CMiniGame::Load(element);
    if (!IsWon()) {
        soundsOn = false;
        for (int i = 0; i < kShuffleSteps; ++i)
            ShuffleStep();
        // The random swaps can end where they began (often with few bricks:
        // the last slot is almost never drawn). A whole picture could not be
        // won without breaking it first, so its first two slots change places.
        if (IsSolved() && slotIds.size() >= 2)
            SwapSlots(0, 1);
        soundsOn = true;
    }
    if (EventLogEnabled())
        LogArrangement();
    SortEntities();
    auto* stena = SafeCast<CEntity>(FindEntity("stena"));
    wall = stena;
    if (stena && stena->GetVisual())
        wallHeight = static_cast<float>(stena->GetVisual()->GetPos().y);
    else
        LogError("brick view %s: no wall entity stena: only the bricks fall", GetName().c_str());
}

void CBrickGameView::LogArrangement()
{
    // The bricks are made in the order the element lists them, and a saved
    // view lists them in the order of its entities, which every lift changes:
    // the picture's order of the slots is the wall's at every build.
    std::vector<std::string> slots = slotIds;
    TLayeredImage* image = GetPicture();
    const auto place = [image](const std::string& slot) {
        const TLayerItem* layer = image ? image->FindLayer(slot) : nullptr;
        return layer ? layer->index : std::numeric_limits<int>::max();
    };
    std::stable_sort(slots.begin(), slots.end(),
                     [&place](const std::string& a, const std::string& b) { return place(a) < place(b); });
    std::string arrangement;
    for (const std::string& slot : slots) {
        CBrickGameEntity* standing = FindInView(BrickSlots, slot, *this);
        arrangement.append(" ").append(standing ? standing->GetId() : std::string("-"));
    }
    LogEvent("view", "%s bricks%s", GetName().c_str(), arrangement.c_str());
}

void CBrickGameView::CreateEntity(TXmlNode& element)
{
    if (!element.IsName("BRICK"))
        return;
    const std::string brickId = element.GetAttribute("id");
    CVisual* look = NewLayerVisual(brickId);
    CVisual* glow = NewLayerVisual(brickId);
    glow->level = kHighlightLevel;
    glow->SetFloat("entity.trans", 0);
    CAnimator* animator = glow->GetAnimator();
    if (auto* sprite = animator ? SafeCast<CSpriteAnimModel>(animator->GetModel("entity")) : nullptr)
        if (sprite->GetSprite())
            sprite->GetSprite()->SetBlendMode(1);
    auto* brick = new CBrickGameEntity(element, this, look, glow);
    bricks.push_back(brick);
    entities.emplace_back(brick);
    slotIds.push_back(brickId);
    BrickSlots[brickId] = brick;
    look->level = kBrickLevel;
    ApplyLayerLevel(*look, element);
}

bool CBrickGameView::OnMouseDown(int x, int y)
{
    CView::OnMouseDown(x, y);
    if (quest && quest->GetHandItem())
        quest->PushFromHand();
    if (DoneFlag)
        return true;
    // A lifted brick that has left the view frees the click.
    if (!SelectedBrick.In(*this))
        PickUp(x, y);
    else
        PutDown(x, y);
    // A swap moves a brick away from the still pointer and another under it:
    // the highlights follow what lies there now. The shuffle's presses are
    // not the pointer's.
    if (soundsOn)
        HoverBricks(x, y);
    return true;
}

void CBrickGameView::PickUp(int x, int y)
{
    SelectedBrick = {};
    for (CBrickGameEntity* brick : InView(bricks, *this)) {
        if (!brick->OnClick(x, y))
            continue;
        SelectedBrick = brick;
        savedPos = brick->GetPos();
        if (brick->GetVisual())
            brick->GetVisual()->level = kLiftedLevel;
        Restart(pickSound.get(), pickName);
        SortEntities();
        return;
    }
}

void CBrickGameView::PutDown(int x, int y)
{
    CBrickGameEntity* held = SelectedBrick.In(*this);
    CBrickGameEntity* other = nullptr;
    for (CBrickGameEntity* brick : InView(bricks, *this))
        if (brick != held && brick->OnClick(x, y)) {
            other = brick;
            break;
        }
    if (other) {
        const TPoint there = other->GetPos();
        held->SetPos(there.x, there.y);
        other->SetPos(savedPos.x, savedPos.y);
        const std::string heldSlot = FindSlotOf(held), otherSlot = FindSlotOf(other);
        BrickSlots[otherSlot] = held;
        BrickSlots[heldSlot] = other;
    } else {
        held->SetPos(savedPos.x, savedPos.y);
    }
    if (held->GetVisual())
        held->GetVisual()->level = kBrickLevel;
    Restart(dropSound.get(), dropName);
    SortEntities();
    SelectedBrick = {};
    // The shuffle swaps silently and never wins.
    if (other && soundsOn && IsSolved())
        Finish();
}

void CBrickGameView::Restart(TSoundInstance* sound, const std::string& name)
{
    if (soundsOn)
        RestartSound(sound, name);
}

bool CBrickGameView::OnMouseMove(int x, int y)
{
    CView::OnMouseMove(x, y);
    if (DoneFlag)
        return true;
    HoverBricks(x, y);
    if (CBrickGameEntity* held = SelectedBrick.In(*this))
        held->SetPos(x, y);
    return true;
}

void CBrickGameView::HoverBricks(int x, int y)
{
    for (CBrickGameEntity* brick : InView(bricks, *this))
        brick->HoverTest(x, y);
}

void CBrickGameView::Update(float dt)
{
    CView::Update(dt);
    if (!released)
        return;
    // The fall ends at its distance, out of the picture: a done view stands
    // where its ending left it, and is saved and built there.
    FallOffset = std::min(FallOffset + fallSpeed * dt, kFallDistance);
    CEntity* standing = wall.In(*this);
    if (CVisual* look = standing ? standing->GetVisual() : nullptr)
        look->SetPos(look->GetPos().x, TruncToInt(wallHeight + FallOffset));
    for (CBrickGameEntity* brick : InView(bricks, *this))
        brick->MoveBy(FallOffset);
    if (FallOffset >= kFallDistance)
        Finish();
}

// ---- puzzle ----

bool CBrickGameView::PlayEnding(bool fastForward)
{
    if (CEntity* standing = wall.In(*this))
        HoldForEnding(*standing);
    for (CBrickGameEntity* brick : InView(bricks, *this))
        brick->Stop();
    released = true;
    if (fastForward)
        for (int i = 0; i < 10; ++i)
            Update(0.5f);
    return true;
}

void CBrickGameView::ShowFallen()
{
    // The wall is saved where the fall left it; the bricks are not saved and
    // fall from their places. Falling again, the wall would end lower at every start.
    wallHeight -= kFallDistance;
    for (CBrickGameEntity* brick : InView(bricks, *this))
        brick->Stop();
    released = true;
    FallOffset = kFallDistance;
    for (CBrickGameEntity* brick : InView(bricks, *this))
        brick->MoveBy(FallOffset);
}

bool CBrickGameView::IsSolved() const
{
    // A brick that has left the view leaves its slot empty: never whole without it.
    for (const auto& [slot, brick] : BrickSlots) {
        const CBrickGameEntity* standing = brick.In(*this);
        if (!standing || standing->GetId() != slot)
            return false;
    }
    return true;
}

CBrickGameEntity* CBrickGameView::GetSelectedBrick() const { return SelectedBrick.In(*this); }

std::vector<CBrickGameEntity*> CBrickGameView::GetBricks() const { return InView(bricks, *this); }

std::map<std::string, CBrickGameEntity*> CBrickGameView::GetSlots() const { return PresentIn(BrickSlots, *this); }

std::string CBrickGameView::FindSlotOf(const CBrickGameEntity* brick) const
{
    for (const auto& [slot, standing] : BrickSlots)
        if (standing.GetRaw() == brick)
            return slot;
    return std::string();
}

void CBrickGameView::ShuffleStep()
{
    const size_t n = slotIds.size();
    if (n == 0)
        return;
    const auto draw = [n] { return static_cast<size_t>(RandFraction() * static_cast<double>(n - 1)); };
    const size_t i = draw();
    const size_t j = draw();
    if (i == j)
        return;
    SwapSlots(i, j);
}

void CBrickGameView::SwapSlots(size_t i, size_t j)
{
    if (i >= slotIds.size() || j >= slotIds.size())
        return;
    CBrickGameEntity* first = FindInView(BrickSlots, slotIds[i], *this);
    CBrickGameEntity* second = FindInView(BrickSlots, slotIds[j], *this);
    if (!first || !second)
        return;
    // A pick-up and a swap, as the player would click them (silent, no win test).
    const TPoint a = first->GetPos(), b = second->GetPos();
    OnMouseDown(a.x, a.y);
    OnMouseDown(b.x, b.y);
}
