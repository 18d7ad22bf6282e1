// The view factory's table: the element name of a view definition and the
// class it makes. The puzzle views are made here and nowhere else.
#include "quest/ViewFactoryTable.h"

#include <iterator>

#include "minigames/MiniGames.h"
#include "views/CBrickGameView.h"
#include "views/CFrogsView.h"
#include "views/CHogView.h"
#include "views/CLift.h"
#include "views/CMiniSimple.h"
#include "views/CView.h"
#include "views/CWeighterView.h"

namespace {
template <class T>
CView* Make(TXmlNode& definition, IQuest* quest)
{
    return new T(definition, quest);
}

// The maker of a row, taken by reference: a row without a maker (none, or a
// null pointer) does not build.
using ViewMakerFunction = CView*(TXmlNode&, IQuest*);

// One of the twenty-eight puzzle rows (minigames/MiniGames.h).
constexpr SViewMaker Puzzle(const char* tag, ViewMakerFunction& make) { return {tag, &make, true, true}; }
// A puzzle view of views/ whose win counts its pieces: they are settled as a puzzle's.
constexpr SViewMaker PiecesView(const char* tag, ViewMakerFunction& make) { return {tag, &make, false, true}; }
constexpr SViewMaker View(const char* tag, ViewMakerFunction& make) { return {tag, &make, false, false}; }

// Searched in this order; the first row of a name wins.
constexpr SViewMaker kViewMakers[] = {
    View("VIEW", Make<CView>),
    View("MINI", Make<CMiniSimple>),
    Puzzle("MINIPIANO", CreateMiniPiano),
    Puzzle("MINI_MADGONG", CreateMiniMadgong),
    View("FROGS", CreateFrogsView),
    View("LIFT", Make<CLift>),
    PiecesView("BRICKGAMEVIEW", CreateBrickGameView),
    Puzzle("LIANGAMEVIEW", CreateLianGameView),
    Puzzle("LIANOWLGAMEVIEW", CreateMiniLianOwlView),
    Puzzle("MINIGEMSVIEW", CreateMiniGemsView),
    Puzzle("MINIGAMEDVERVIEW", CreateMinigameDverView),
    Puzzle("ELELAMPGAMEVIEW", CreateElectroLampView),
    Puzzle("ARCIMBOLDOVIEW", CreateArcimboldoView),
    Puzzle("MINIRADIOVIEW", CreateMiniRadioView),
    Puzzle("MINICLOCKVIEW", CreateMiniClockView),
    Puzzle("MINIKNIGHTVIEW", CreateMiniKnightView),
    Puzzle("MINIMORZEVIEW", CreateMiniMorzeView),
    Puzzle("MINICOGWHEEL", CreateMiniCogwheelView),
    Puzzle("MINIZAMOK", CreateMiniZamok),
    Puzzle("MINIGRIBS", CreateMiniGribsView),
    Puzzle("MINIPEDESTALVIEW", CreateMiniPedestalView),
    Puzzle("MINIGAMEROSTKIVIEW", CreateMiniRostkiView),
    Puzzle("MINIFISHVIEW", CreateMiniFishView),
    Puzzle("MINIMICROSCOPEVIEW", CreateMiniMicroscopeView),
    Puzzle("MINIKARTINAVIEW", CreateMiniKartinaView),
    Puzzle("MINIFOODCHAIN", CreateMiniFoodChainView),
    Puzzle("MINIBATHVIEW", CreateMiniBathView),
    Puzzle("MINIPORTRET", CreateMiniPortretView),
    Puzzle("MINIMACHINEVIEW", CreateMiniMachineView),
    Puzzle("MINIVAULTVIEW", CreateMiniVaultView),
    Puzzle("MINIFLOWERCLOCKVIEW", CreateMiniFlowerclockView),
    Puzzle("MINISPYGLASSVIEW", CreateMiniSpyGlassView),
    Puzzle("MINITOWERSVIEW", CreateMiniTowersView),
    View("HOG", Make<CHogView>),
    View("WEIGHTER", CreateWeighterView),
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
    CView* view = row.make(definition, quest);
    // Built whole, a puzzle knows its pieces, and those that had left before its save leave again.
    if (view && row.pieces)
        view->SettlePieces(definition);
    return view;
}
