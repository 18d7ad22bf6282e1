// The view factory's table: the element name of a view definition and the
// class it makes. The puzzle views are made here and nowhere else.
#include "quest/ViewFactoryTable.h"

#include <iterator>

#include "engine/util/Log.h"
#include "views/CBrickGameView.h"
#include "views/CFrogsView.h"
#include "views/CHogView.h"
#include "views/CLift.h"
#include "views/CMiniGame.h"
#include "views/CMiniSimple.h"
#include "views/CView.h"
#include "views/CWeighterView.h"

namespace {
template <class T>
CView* Make(TXmlNode& definition, IQuest* quest)
{
    return new T(definition, quest);
}

// A puzzle row without a maker: its view comes with its puzzle.
constexpr SViewMaker Puzzle(const char* tag) { return {tag, nullptr, true}; }
constexpr SViewMaker View(const char* tag, CView* (*make)(TXmlNode&, IQuest*)) { return {tag, make, false}; }

// Searched in this order; the first row of a name wins.
constexpr SViewMaker kViewMakers[] = {
    View("VIEW", &Make<CView>),
    View("MINI", &Make<CMiniSimple>),
    Puzzle("MINIPIANO"),
    Puzzle("MINI_MADGONG"),
    View("FROGS", &CreateFrogsView),
    View("LIFT", &Make<CLift>),
    View("BRICKGAMEVIEW", &CreateBrickGameView),
    Puzzle("LIANGAMEVIEW"),
    Puzzle("LIANOWLGAMEVIEW"),
    Puzzle("MINIGEMSVIEW"),
    Puzzle("MINIGAMEDVERVIEW"),
    Puzzle("ELELAMPGAMEVIEW"),
    Puzzle("ARCIMBOLDOVIEW"),
    Puzzle("MINIRADIOVIEW"),
    Puzzle("MINICLOCKVIEW"),
    Puzzle("MINIKNIGHTVIEW"),
    Puzzle("MINIMORZEVIEW"),
    Puzzle("MINICOGWHEEL"),
    Puzzle("MINIZAMOK"),
    Puzzle("MINIGRIBS"),
    Puzzle("MINIPEDESTALVIEW"),
    Puzzle("MINIGAMEROSTKIVIEW"),
    Puzzle("MINIFISHVIEW"),
    Puzzle("MINIMICROSCOPEVIEW"),
    Puzzle("MINIKARTINAVIEW"),
    Puzzle("MINIFOODCHAIN"),
    Puzzle("MINIBATHVIEW"),
    Puzzle("MINIPORTRET"),
    Puzzle("MINIMACHINEVIEW"),
    Puzzle("MINIVAULTVIEW"),
    Puzzle("MINIFLOWERCLOCKVIEW"),
    Puzzle("MINISPYGLASSVIEW"),
    Puzzle("MINITOWERSVIEW"),
    View("HOG", &Make<CHogView>),
    View("WEIGHTER", &CreateWeighterView),
};

static_assert(std::size(kViewMakers) == 35, "the view factory knows 35 kinds of view");
} // namespace

const SViewMaker* FindViewMaker(const std::string& tag)
{
    for (const SViewMaker& row : kViewMakers)
        if (tag == row.tag)
            return &row;
    return nullptr;
}

const SViewMaker* ViewMakers() { return kViewMakers; }

int ViewMakerCount() { return static_cast<int>(std::size(kViewMakers)); }

CView* MakeViewOfRow(const SViewMaker& row, TXmlNode& definition, IQuest* quest)
{
    if (row.make)
        return row.make(definition, quest);
    LogErrorOnce("quest: the puzzle view %s is not built yet: a plain puzzle view stands in", row.tag);
    return new CMiniGame(definition, quest);
}
