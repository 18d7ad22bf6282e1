// The pieces of a puzzle view that left it (a script's DeleteObj or PickObj,
// the hand, a move to another view), kept over its saves: a view built again
// from a save knows which of its pieces had gone and holds them as gone.
#include <unordered_set>

#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "scene/entities/CBaseEntity.h"
#include "views/CView.h"

namespace {
// One child of a saved puzzle view per piece that had left it.
const char* const kLeftPieceTag = "LEFT";

// The layer an element's piece stands on: its "defModel", else its id.
std::string PlaceOf(const TXmlNode& element)
{
    const std::string defModel = element.GetAttribute("defModel");
    return defModel.empty() ? element.GetAttribute("id") : defModel;
}

// The ids of the elements inside an element, at any depth.
void InnerIds(TXmlNode& element, std::vector<std::string>& ids)
{
    TXmlNode* child = nullptr;
    element.RestartChildren();
    while (element.NextChild(&child)) {
        if (std::string id = child->GetAttribute("id"); !id.empty())
            ids.push_back(std::move(id));
        InnerIds(*child, ids);
    }
    element.RestartChildren();
}
} // namespace

void CView::MakePiece(TXmlNode& child)
{
    if (child.IsName(kLeftPieceTag)) {
        ReadLeftPiece(child, true);
        return;
    }
    const std::string id = child.GetAttribute("id");
    // A piece a record names is made once, however often the element describes it.
    if (!id.empty() && leftPieces.count(id) && HoldsPiece(id))
        return;
    const size_t before = entities.size();
    CreateEntity(child);
    // A child read inside "MINI" is made again from the state at every build: it needs no copy.
    if (entities.size() == before || TransientEntityMode || id.empty())
        return;
    auto copy = std::make_unique<TXmlNode>();
    copy->Assign(child);
    pieceElements[id] = std::move(copy);
}

void CView::ReadLeftPiece(TXmlNode& left, bool make)
{
    const std::string id = left.GetAttribute("id");
    if (id.empty())
        return;
    // A piece named by a record is made once, however often it is named
    // (copies of the record, or beside a child that made it already):
    // another copy would stand beside it with what it brings along.
    const bool made = leftPieces.count(id) || HoldsPiece(id);
    leftPieces.insert(id);
    TXmlNode* piece = nullptr;
    left.RestartChildren();
    if (!make || made || !left.NextChild(&piece) || piece->IsName(kLeftPieceTag))
        return;
    // An element of another id is not the piece the record names: made, it
    // would stand in the view as a piece that never left.
    if (piece->GetAttribute("id") != id)
        return;
    // Made once the view's other children are: only then is it known what
    // they stand on and bring along.
    auto copy = std::make_unique<TXmlNode>();
    copy->Assign(*piece);
    leftCopies.push_back(std::move(copy));
}

void CView::MakeLeftPieces()
{
    if (leftCopies.empty())
        return;
    // The layers the pieces made so far stand on, with their ids.
    std::multimap<std::string, std::string> places;
    for (const auto& [id, element] : pieceElements)
        places.emplace(PlaceOf(*element), id);
    // Refused, the record names no piece of the view: SettlePieces says so and drops it.
    for (const auto& copy : leftCopies) {
        const std::string id = copy->GetAttribute("id");
        if (HoldsPiece(id) || !IsOwnPiece(*copy, places))
            continue;
        MakePiece(*copy);
        places.emplace(PlaceOf(*copy), id);
    }
    leftCopies.clear();
}

bool CView::IsOwnPiece(TXmlNode& copy, const std::multimap<std::string, std::string>& places)
{
    const std::string id = copy.GetAttribute("id"), place = PlaceOf(copy);
    if (!picture || (!picture->FindLayer(place) && !picture->FindLayer(id)))
        return false;
    if (place != id && HoldsPiece(place))
        return false;
    const auto [first, last] = places.equal_range(place);
    for (auto other = first; other != last; ++other)
        if (other->second != id && HoldsPiece(other->second))
            return false;
    std::vector<std::string> inner;
    InnerIds(copy, inner);
    for (const std::string& part : inner)
        if (HoldsPiece(part))
            return false;
    return true;
}

bool CView::HoldsPiece(const std::string& id) const
{
    for (const auto& entity : entities)
        if (entity->GetId() == id)
            return true;
    return false;
}

void CView::RemovePiece(CBaseEntity* entity)
{
    if (!entity)
        return;
    pieceIds.erase(entity->GetId());
    RemoveEntity(entity);
}

void CView::SettlePieces(TXmlNode& element)
{
    // Read here too for the views that make their pieces in code, not from their element.
    TXmlNode* child = nullptr;
    element.RestartChildren();
    while (element.NextChild(&child))
        if (child->IsName(kLeftPieceTag))
            ReadLeftPiece(*child, false);
    // A record naming no piece the built view holds is said and dropped: the
    // next save does not carry it on. Nor does one naming an entity of the
    // view's own loader: that entity stays (the view saves it while it
    // stands, and its save no longer holds it once it left).
    std::unordered_set<std::string> held;
    for (const auto& entity : entities)
        held.insert(entity->GetId());
    for (auto id = leftPieces.begin(); id != leftPieces.end();)
        if (loadedIds.count(*id)) {
            LogError("view %s: a record of a piece that left names an entity the view's loader makes, no piece: "
                     "\"%s\": dropped",
                     GetName().c_str(), id->c_str());
            id = leftPieces.erase(id);
        } else if (held.count(*id)) {
            ++id;
        } else {
            LogError("view %s: a record of a piece that left names no piece of the view: \"%s\": dropped",
                     GetName().c_str(), id->c_str());
            id = leftPieces.erase(id);
        }
    std::unordered_set<const CBaseEntity*> out;
    for (const auto& entity : entities)
        if (leftPieces.count(entity->GetId()))
            out.insert(entity.get());
        else if (!entity->GetId().empty() && !loadedIds.count(entity->GetId()))
            pieceIds.insert(entity->GetId());
    // Deleted now, not at the next update: the puzzle holds its pieces
    // weakly and finds these gone from its first look on. All leave the list
    // in one pass; each is said and deleted in list order.
    for (std::unique_ptr<CBaseEntity>& gone : DetachEntities(out)) {
        LogEvent("view", "%s: piece %s had left the view and leaves again", GetName().c_str(), gone->GetId().c_str());
        gone.reset();
    }
}

void CView::SaveLeftPieces(TXmlNode& element)
{
    if (pieceIds.empty() && leftPieces.empty())
        return;
    // A piece stands while an entity of its id stands in the view or is the
    // view's piece in the hand: it is saved and made again with the view.
    std::set<std::string> present;
    for (const auto& entity : entities)
        present.insert(entity->GetId());
    if (CBaseEntity* held = GetHandItem(); held && held->GetOwner() == this)
        present.insert(held->GetId());
    std::set<std::string> left = leftPieces;
    left.insert(pieceIds.begin(), pieceIds.end());
    for (const std::string& id : left) {
        if (present.count(id))
            continue;
        TXmlNode* record = element.AddChild(kLeftPieceTag);
        if (!record)
            continue;
        record->AddAttribute("id", id);
        if (const auto made = pieceElements.find(id); made != pieceElements.end())
            if (TXmlNode* copy = record->AddChild(made->second->GetName()))
                CopyElementInto(*made->second, *copy);
        record->Flush();
    }
    element.Flush();
}
