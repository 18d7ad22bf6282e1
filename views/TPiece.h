#pragma once
// Pieces held weakly: any piece of a puzzle (or of a view that keeps its
// pieces by pointer, as the lift its floors) can leave its view at any moment
// (a script's DeleteObj, PickObj or move, the hand, a skip, a duplicate id);
// the view holds it with TPiece and finds it through the lookups below, which
// pass over a piece that has gone and say so once.
#include <map>
#include <string>
#include <vector>

#include "engine/util/TSafePointer.h"
#include "scene/IView.h"

// Says, once per view and piece, that a piece the puzzle holds has left the
// view (deleted, taken into the hand, moved away) and is passed over.
void SayPieceGone(const IView& view, const std::string& id);

// A piece as a puzzle holds it: weakly, with its id. Any piece can leave its
// view at any moment; In answers it only while it lives and stands in the
// view, and says so when it has gone. A view built again from a save taken
// after a piece left makes the piece and lets it leave again once built
// (CView::SettlePieces), so the puzzle holds it as gone there too; a piece
// the puzzle takes away by its own rules leaves through CView::RemovePiece.
template <class T>
class TPiece {
public:
    TPiece() = default;
    TPiece(T* piece) : weak(piece), id(piece ? piece->GetId() : std::string()) {}

    // The piece while it lives and stands in the view, else null (said once
    // when a piece was held).
    T* In(const IView& view) const
    {
        T* piece = weak.GetRaw();
        if (piece && piece->GetOwner() == &view)
            return piece;
        if (!id.empty())
            SayPieceGone(view, id);
        return nullptr;
    }
    // The piece while it lives, wherever it is.
    T* GetRaw() const { return weak.GetRaw(); }
    const std::string& GetId() const { return id; }

private:
    TSafePointer<T*> weak;
    std::string id;
};

// The items of a map of weak pointers that are alive and still stand in the
// view, in the map's order: an entity taken into the hand (a plain entity may
// share its id) or deleted is no piece of the puzzle any more.
template <class T>
std::vector<T*> InView(const std::map<std::string, TSafePointer<T*>>& items, const IView& view)
{
    std::vector<T*> all;
    all.reserve(items.size());
    for (const auto& [id, item] : items)
        if (T* piece = item.GetRaw(); piece && piece->GetOwner() == &view)
            all.push_back(piece);
        else
            SayPieceGone(view, id);
    return all;
}
// The same for a puzzle's map or list of pieces: those gone are said and passed over.
template <class K, class T>
std::vector<T*> InView(const std::map<K, TPiece<T>>& items, const IView& view)
{
    std::vector<T*> all;
    all.reserve(items.size());
    for (const auto& [id, item] : items)
        if (T* piece = item.In(view))
            all.push_back(piece);
    return all;
}
template <class T>
std::vector<T*> InView(const std::vector<TPiece<T>>& items, const IView& view)
{
    std::vector<T*> all;
    all.reserve(items.size());
    for (const TPiece<T>& item : items)
        if (T* piece = item.In(view))
            all.push_back(piece);
    return all;
}
// The pieces of a puzzle's map that stand in the view, under their keys.
template <class K, class T>
std::map<K, T*> PresentIn(const std::map<K, TPiece<T>>& items, const IView& view)
{
    std::map<K, T*> all;
    for (const auto& [key, item] : items)
        if (T* piece = item.In(view))
            all.emplace(key, piece);
    return all;
}
// The piece of a puzzle's map under that id while it stands in the view;
// null when there is none or it has gone (said once).
template <class T>
T* FindInView(const std::map<std::string, TPiece<T>>& items, const std::string& id, const IView& view)
{
    const auto found = items.find(id);
    return found != items.end() ? found->second.In(view) : nullptr;
}
// Every piece of the map or list stands in the view: a puzzle is won only whole.
template <class Items>
bool AllInView(const Items& items, const IView& view)
{
    return InView(items, view).size() == items.size();
}
