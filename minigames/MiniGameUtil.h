#pragma once
// What the puzzle views share, so that no puzzle copies another. With this
// header a puzzle has: entities bound to the layer of their id
// (MakePuzzleEntity; CView::NewLayerVisual and CView::ApplyLayerLevel below
// it), entities made in code that are not saved (TTransientEntities), draws
// from the engine's one generator (RandFraction, RandIndex,
// EngineSrandFromClock in engine/util/TRandom.h, and ShuffleItems), a glide of
// a value towards a target (GlideTowards in engine/util/TMath.h) and a hit
// test against a layer (HitLayer), pieces held weakly (TPiece, InView,
// FindInView, PresentIn, AllInView in views/TPiece.h below it), a lookup in a
// map of pieces (FindIn), a glow that follows the mouse (FollowHover,
// FollowHoverAt), and the readers of every number a puzzle's description
// holds (ReadNumber, ReadWhole, ReadPositive). The brick and balance views,
// one floor lower, use the lower pieces.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/TMath.h"
#include "engine/util/TRandom.h"
#include "engine/util/TSafePointer.h"
#include "views/CView.h"
#include "views/TPiece.h"

class CBaseEntity;
class CEntity;
class CHighlight;
class CScriptEffect;
class CVisual;
class TLayeredImage;

// What every puzzle entity gets once made: "pick" = "false" (the generic
// pick and apply logic leaves it alone), its place in the view's entity list
// (the view owns it from here) and, from its element when it has one, the
// "level" rule (CView::ApplyLayerLevel).
void AdoptPuzzleEntity(CView& view, CEntity& entity, TXmlNode* element);

// A puzzle entity of class T made from its element: T(element, view, visual,
// args...) on a new visual bound to the layer named by the element's "id",
// without a script, then adopted by the view. The pointer is the puzzle's
// own reference; the view owns the entity.
template <class T, class... Args>
T* MakePuzzleEntity(CView& view, TXmlNode& element, Args&&... args)
{
    CVisual* visual = view.NewLayerVisual(element.GetAttribute("id"));
    auto* entity = new T(element, &view, visual, std::forward<Args>(args)...);
    AdoptPuzzleEntity(view, *entity, &element);
    return entity;
}

// While one lives, the entities made are not saved with their view: for a
// puzzle entity made in code, not read from the view's description. The mode
// before comes back when it ends.
class TTransientEntities {
public:
    TTransientEntities();
    ~TTransientEntities();
    TTransientEntities(const TTransientEntities&) = delete;
    TTransientEntities& operator=(const TTransientEntities&) = delete;

private:
    bool before;
};

// The description readers (engine/data/NumberRead.h) for a puzzle: the lines
// say "puzzle view <view>:".
double ReadNumber(const std::string& view, const std::string& attribute, const std::string& text,
                  SNumberRange range);
int ReadWhole(const std::string& view, const std::string& attribute, const std::string& text, SNumberRange range);
double ReadPositive(const std::string& view, const std::string& attribute, const std::string& text,
                    SNumberRange range, double fallback);
// The readers for an attribute of a puzzle element: the view names the line,
// the attribute is named with the element's id when it has one.
double ReadNumber(const IView& view, const TXmlNode& element, const char* attribute, SNumberRange range);
int ReadWhole(const IView& view, const TXmlNode& element, const char* attribute, SNumberRange range);
// The readers for a value of an entity (its element's attributes, as loaded or
// saved): its view names the line, the value is named with the entity's id.
double ReadNumber(CBaseEntity& entity, const char* key, SNumberRange range);
int ReadWhole(CBaseEntity& entity, const char* key, SNumberRange range);
double ReadPositive(CBaseEntity& entity, const char* key, SNumberRange range, double fallback);
// The readers for a property of the puzzle view itself.
double ReadNumber(const IView& view, const char* key, SNumberRange range);
int ReadWhole(const IView& view, const char* key, SNumberRange range);

// The raw pointer behind an item of a puzzle's map: plain, owned or weak
// (null once a weak item has gone).
template <class T>
T* RawOf(T* item)
{
    return item;
}
template <class T>
T* RawOf(const std::unique_ptr<T>& item)
{
    return item.get();
}
template <class T>
T* RawOf(const TSafePointer<T*>& item)
{
    return item.GetRaw();
}
template <class T>
T* RawOf(const TPiece<T>& item)
{
    return item.GetRaw();
}

// The puzzles' random instant turns: the generator seeded from the clock,
// then times draws (RandIndex) of one item each of the map, in its order,
// handed to turn. Nothing is drawn from an empty map.
template <class V, class F>
void TurnAtRandom(const std::map<std::string, V>& items, int times, F&& turn)
{
    std::vector<decltype(RawOf(items.begin()->second))> all;
    for (const auto& [id, item] : items)
        if (auto* raw = RawOf(item))
            all.push_back(raw);
    EngineSrandFromClock();
    for (int i = 0; i < times && !all.empty(); ++i)
        turn(*all[static_cast<size_t>(RandIndex(static_cast<int>(all.size())))]);
}

// The item of a puzzle's map under that id, null when none.
template <class V>
auto FindIn(const std::map<std::string, V>& items, const std::string& id) -> decltype(RawOf(items.begin()->second))
{
    const auto found = items.find(id);
    return found != items.end() ? RawOf(found->second) : nullptr;
}

// The items in a random order: Fisher–Yates, each place drawn with RandIndex.
template <class T>
void ShuffleItems(std::vector<T>& items)
{
    for (size_t i = items.size(); i > 1; --i)
        std::swap(items[i - 1], items[static_cast<size_t>(RandIndex(static_cast<int>(i)))]);
}

// True when the point lies inside the rectangle of that layer of the picture
// (right and bottom edges excluded); false without the picture or the layer.
bool HitLayer(TLayeredImage* picture, const std::string& layer, const TPoint& point);

// The integer centre of that layer of the picture (the midpoint of its
// rectangle); none without the picture or the layer.
std::optional<TPoint> LayerCentre(TLayeredImage* picture, const std::string& layer);

// The glow of a piece under the mouse: it lights as the mouse comes over the
// piece (over, and not hovered before) and fades as the mouse leaves; hovered
// keeps the state between calls. A piece that may not light now (mayLight
// false) still takes the hover without its glow. Answers over.
bool FollowHover(CHighlight& glow, bool& hovered, bool over, bool mayLight = true);

// FollowHover for a piece whose hover glows brighter than its other glows:
// the glow's maximum level becomes hoverLevel as it lights.
bool FollowHoverAt(CHighlight& glow, bool& hovered, bool over, float hoverLevel);

// Sparks streaming from a piece's picture: the effects file's animation
// "start", whose source "part1.src" takes the visual's texture and whose
// "part1.src.pos" and "part1.dest.pos" both lie at the visual's position.
// waitForParticles: done only once no particle is left. The caller owns it.
CScriptEffect* NewTextureSparkle(const std::string& file, CVisual& visual, bool waitForParticles);
