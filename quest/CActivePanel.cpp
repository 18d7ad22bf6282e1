/*
 * Keeps the carried items in a TPanel strip, finds their places by item id and passes items
 * between those places and the quest's hand. A press goes from OnMouseDown to HandOut, which first
 * sends back a held item, then empties the clicked place and offers its item to the quest. Lookups
 * that must reach the item itself go through Keeper, because a place in the hidden-object panel
 * can stand for one in the inventory strip. An item out in the hand leaves its place in the strip,
 * empty, and that place is how it finds its way back. Update has to run between two takes, as it
 * reopens the strip for clicks.
 */
#include "quest/CActivePanel.h"

#include <algorithm>
#include <typeinfo>

#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TWindowManager.h"
#include "quest/CEntityCollector.h"
#include "quest/CEntityPlace.h"
#include "quest/CHiddenPanel.h"
#include "quest/CQuest.h"
#include "quest/IPanel.h"
#include "quest/TPanel.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "views/effects/CMiniHint.h"

namespace {
bool IsCollected(CEntity* entity)
{
    return !entity->GetValue("collector").empty() || !entity->GetValue("collector_result").empty();
}

// Gives null for a missing mover, so a FindByName result can be passed in unchecked.
CEntityPlace* PlaceOf(TPanel::IPlaceMover* mover)
{
    return mover ? SafeCast<CEntityPlace>(mover->GetPlace()) : nullptr;
}
} // namespace

CActivePanel::CActivePanel(IPanel* panel) : strip(std::make_unique<TPanel>())
{
    owner = panel;
    strip->follow = false;
}

// Defined here because the header only declares TPanel, and deleting the strip needs the full
// type.
CActivePanel::~CActivePanel() = default;

float CActivePanel::GetItemScale(CEntity* entity)
{
    const TVec2 size = ItemPictureSize(entity);
    return FitScale(size.x, size.y, static_cast<float>(rect.Height()));
}

TPoint CActivePanel::NextPlacePos(CEntity* entity)
{
    const float s = GetItemScale(entity);
    const float h = ItemPictureSize(entity).y;
    const TPoint e = strip->GetEnd();
    // An end of 0 is read as an empty strip, which starts at the area's left edge. The height is
    // centred: in an area with top 500 and height 100, a picture 160 high at scale 0.5 gets y =
    // (100 - 80) * 0.5 + 500 = 510.
    return TPoint(e.x != 0 ? e.x : rect.left, TruncToInt((rect.Height() - h * s) * 0.5f + rect.top));
}

TPoint CActivePanel::GetItemPos(CEntity* entity)
{
    const TPoint p = NextPlacePos(entity);
    // A part whose collector is already in the strip goes to that collector, not to the strip's
    // end.
    if (IsCollected(entity))
        if (auto* collector = SafeCast<CEntityCollector>(PlaceOf(strip->FindByName(entity->GetId(), true))))
            return collector->GetPosition();
    // Held at the area's right edge when the strip runs past it: with the edge at 800 and the
    // strip's end at 950, x is 800.
    return TPoint(std::min(rect.right, p.x), p.y);
}

bool CActivePanel::HasPlaceFor(CEntity*) { return true; }

CActivePanel* CActivePanel::Lender() const
{
    CQuest* quest = GetQuest();
    if (!quest || !owner || static_cast<IPanel*>(quest->GetHiddenPanel()) != owner)
        return nullptr;
    CQuestPanel* inventory = quest->GetInventoryPanel();
    CActivePanel* lender = inventory ? inventory->GetStrip() : nullptr;
    // The inventory strip must not lend to itself, or Keeper would look its own empty places up
    // again.
    return lender != this ? lender : nullptr;
}

CEntity* CActivePanel::LentItem(const std::string& name) const
{
    CActivePanel* lender = Lender();
    CEntityPlace* place = lender ? PlaceOf(lender->strip->FindByName(name, true)) : nullptr;
    return place ? place->GetEntity() : nullptr;
}

// An item of the place's own wins over the lender's. When the lender has no such place either, the
// empty place itself comes back, so null means only that null was passed in. The result may belong
// to the other strip, so filling or clearing it changes the inventory.
CEntityPlace* CActivePanel::Keeper(CEntityPlace* place) const
{
    if (!place || place->GetEntity())
        return place;
    CActivePanel* lender = Lender();
    CEntityPlace* kept = lender ? PlaceOf(lender->strip->FindByName(place->GetName(), true)) : nullptr;
    return kept ? kept : place;
}

std::unique_ptr<CEntity> CActivePanel::TakeFromPlace(const CEntity* entity)
{
    CEntityPlace* place = entity ? Keeper(PlaceOf(strip->FindByName(entity->GetId(), false))) : nullptr;
    // Only the item asked for leaves its place.
    if (!place || place->GetEntity() != entity)
        return nullptr;
    return place->ClearEntity();
}

// The caller's pointer is moved from only on success; after false the caller still owns the item
// and must put it elsewhere.
bool CActivePanel::ReturnToPlace(std::unique_ptr<CEntity>& entity)
{
    CEntityPlace* place = entity ? Keeper(PlaceOf(strip->FindByName(entity->GetId(), true))) : nullptr;
    if (!place || !place->Accepts(*entity))
        return false;
    place->SetEntity(std::move(entity));
    return true;
}

CEntity* CActivePanel::GetItem(const std::string& name)
{
    TPanel::IPlaceMover* mover = strip->FindByName(name, true);
    CEntityPlace* place = Keeper(PlaceOf(mover));
    if (!place)
        return nullptr;
    // The place outlives the taking of its item, so an empty one is answered with what the hand
    // holds.
    if (place->IsEmpty()) {
        CQuest* quest = GetQuest();
        return quest ? SafeCast<CEntity>(quest->GetHandItem()) : nullptr;
    }
    return place->GetEntity();
}

// Works on this strip's own place without asking Keeper, so a lent item stays in the inventory.
// True means that the place is gone, even if it held nothing.
bool CActivePanel::RemoveItem(const std::string& name, std::unique_ptr<CEntity>* forgotten)
{
    TPanel::IPlaceMover* mover = strip->FindByName(name, true);
    if (!mover)
        return false;
    if (CEntityPlace* place = PlaceOf(mover)) {
        // The bubble belongs to the quest's list and would never end by itself.
        place->EndHint();
        // Taken out before the place is removed, so that the caller can receive it; without a
        // receiver the item is deleted at the end of this block.
        std::unique_ptr<CEntity> item = place->ClearEntity();
        if (forgotten)
            *forgotten = std::move(item);
    }
    LogEvent("panel", "remove %s", mover->GetName().c_str());
    strip->RemovePlace(mover->GetName());
    return true;
}

bool CActivePanel::AddItem(CEntity* entity)
{
    if (!entity)
        return false;
    // Adding an item twice is harmless: the second call reports success and makes no new place.
    if (strip->FindByName(entity->GetId(), true))
        return true;
    if (!IsCollected(entity)) {
        strip->AddMover(std::make_unique<TPlaceMover<CEntityPlace>>(new CEntityPlace(entity, this)));
        LogEvent("panel", "add %s", entity->GetId().c_str());
        return true;
    }
    const std::string collector = entity->GetValue("collector");
    // Only a part is checked for its picture; a collector's result has no "collector" value and
    // skips this test.
    if (!collector.empty() && !CEntityCollector::HasResultPicture(GetQuest(), collector)) {
        LogError("inventory: the icon sheet has no layer \"%s\" for the collector of %s: the part is not added",
                 collector.c_str(), entity->GetId().c_str());
        return false;
    }
    auto* place = new CEntityCollector(entity, this);
    LogEvent("panel", "add collector %s for %s", place->GetName().c_str(), entity->GetId().c_str());
    strip->AddMover(std::make_unique<TPlaceMover<CEntityCollector>>(place));
    return true;
}

void CActivePanel::Load(TXmlNode&) {}

void CActivePanel::Save(TXmlNode& node)
{
    for (const auto& mover : strip->GetMovers()) {
        // Read without Keeper, so a lent item is not written a second time by the borrowing strip.
        CEntityPlace* place = PlaceOf(mover.get());
        auto* collector = SafeCast<CEntityCollector>(place);
        CEntity* item = collector ? collector->GetResult() : place ? place->GetEntity() : nullptr;
        if (!item)
            continue;
        if (TXmlNode* child = node.AddChild(item->GetKind()))
            item->Save(*child);
    }
    node.Flush();
}

bool CActivePanel::OnMouseDown(int x, int y)
{
    if (clickLock)
        return false;
    const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
    if (!inside || CurrentMiniHint)
        return false;
    TPanel::IPlaceMover* mover = strip->FindAt(x, y);
    if (!mover || mover->IsEmpty()) {
        // Whatever the hand holds goes back: to its place here, or to where it was caught.
        if (CQuest* quest = GetQuest())
            quest->PushFromHand();
    } else {
        // Set before the attempt, so a take that fails also uses up this frame's click.
        clickLock = true;
        HandOut(mover->GetPlace());
    }
    return true;
}

void CActivePanel::HandOut(IPanelTask* task)
{
    CQuest* quest = GetQuest();
    CEntityPlace* place = Keeper(SafeCast<CEntityPlace>(task));
    if (!quest || !place || !place->GetEntity())
        return;
    // The item held before goes back first; one that has no place here goes
    // back to its view (the quest's give-back) and the new one is not taken.
    if (quest->GetHandItem() && !ReturnHeldItem()) {
        quest->PushFromHand();
        return;
    }
    std::unique_ptr<CEntity> item = TakeFromPlace(place->GetEntity());
    if (!item)
        return;
    // Copied now, because the item has been moved away by the time the log line is written.
    const std::string id = item->GetId();
    // The hand moves the item to the mouse under the cursor "apply".
    std::unique_ptr<CBaseEntity> refused = quest->TakeIntoHand(std::move(item));
    // A refused item comes back from the quest and returns to the place it has just left.
    if (refused) {
        std::unique_ptr<CEntity> back(static_cast<CEntity*>(refused.release()));
        ReturnToPlace(back);
        return;
    }
    LogEvent("panel", "%s into the hand", id.c_str());
}

bool CActivePanel::ReturnHeldItem()
{
    CQuest* quest = GetQuest();
    auto* held = quest ? SafeCast<CEntity>(quest->GetHandItem()) : nullptr;
    CEntityPlace* place = held ? Keeper(PlaceOf(strip->FindByName(held->GetId(), true))) : nullptr;
    // Checked before the hand is cleared, so the item does not leave the hand unless a place
    // accepts it.
    if (!place || !place->Accepts(*held))
        return false;
    std::unique_ptr<CBaseEntity> back = quest->ClearHand();
    std::unique_ptr<CEntity> item(static_cast<CEntity*>(back.release()));
    LogEvent("panel", "%s back into its place", item->GetId().c_str());
    return ReturnToPlace(item);
}

void CActivePanel::SetScroll(int x)
{
    strip->offset = TPoint(x, 0);
    strip->GetOwnMover()->MoveTo(static_cast<float>(x), 0);
}

bool CActivePanel::OnMouseMove(int x, int y)
{
    const int end = strip->GetEnd().x;
    const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
    if (end > rect.right) {
        if (inside) {
            strip->follow = false;
            // With the area from 100 to 700 and the strip's end at 1000, 300 lie beyond; the mouse
            // at 400 scrolls by 300 * 300 / 600 = 150. The wide type keeps the product from
            // overflowing, and being inside means the width is not zero.
            const long long beyond = static_cast<long long>(end) - rect.right;
            SetScroll(static_cast<int>(beyond * (x - rect.left) / rect.Width()));
        }
    } else {
        strip->follow = true;
        TPanel::IPlaceMover* scroller = strip->GetOwnMover();
        // Started only when no glide is running, or every mouse move would add another one.
        if (strip->offset.x != 0 && !scroller->IsMoving())
            scroller->MoveBy(static_cast<float>(-strip->offset.x), 0);
    }
    lastMouse = TPoint(x, y);
    strip->OnMouseMove(x, y);
    return true;
}

bool CActivePanel::OnMouseUp(int, int) { return false; }

void CActivePanel::Draw() { strip->Draw(); }

void CActivePanel::Update(float dt)
{
    clickLock = false;
    strip->Update(dt);
}

bool CActivePanel::IsAtRest() const
{
    // The exact type is compared because a derived class may have work in its own Update that this
    // test cannot see; it must override this to report rest.
    return typeid(*this) == typeid(CActivePanel) && !clickLock && strip->IsAtRest();
}

void CActivePanel::SetRect(int left, int top, int right, int bottom)
{
    // A rectangle of zero width counts as not laid out yet, so the first call moves nothing. The
    // shift needs the old corner and therefore comes before the base call.
    if (rect.right != rect.left)
        strip->Shift(static_cast<float>(left - rect.left), static_cast<float>(top - rect.top));
    ICollectPanel::SetRect(left, top, right, bottom);
}

IPanelTask* CActivePanel::FindPlace(const std::string& name)
{
    TPanel::IPlaceMover* mover = strip->FindByName(name, true);
    return mover ? mover->GetPlace() : nullptr;
}

void CActivePanel::GetItemNames(std::vector<std::string>& names)
{
    // Lent items are listed too, while a place whose item is in the hand is passed over.
    for (const auto& mover : strip->GetMovers())
        if (CEntityPlace* place = Keeper(PlaceOf(mover.get())); place && place->GetEntity())
            names.push_back(place->GetEntity()->GetId());
}

TPoint CActivePanel::GetScrollOffset() { return strip->offset; }

TVec2 CActivePanel::GetItemScreenPos(const std::string& name)
{
    TVec2 c;
    for (const auto& mover : strip->GetMovers())
        if (mover->GetName() == name) {
            if (IPanelTask* place = mover->GetPlace()) {
                const TPoint p = place->GetPosition();
                const TVec2 size = place->GetSize();
                c = TVec2(p.x + size.x / 2, p.y + size.y / 2);
            }
            break;
        }
    const int end = strip->GetEnd().x;
    if (end <= rect.right)
        return c;
    // Scrolls by the same share of the overhang as the centre has of the strip: with the end at
    // 1000, the edge at 700 and the centre at 500, s is 300 * 500 / 1000 = 150 and the point
    // returned has x = 350.
    const float s = static_cast<float>(end - rect.right) * c.x / static_cast<float>(end);
    strip->follow = false;
    SetScroll(TruncToInt(s));
    return TVec2(c.x - s, c.y);
}

void CActivePanel::ResetStrip()
{
    // Pointers got earlier from GetStrip are invalid after this.
    strip = std::make_unique<TPanel>();
    strip->follow = false;
}
