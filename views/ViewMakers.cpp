/*
 * Gives three puzzle kinds the same plain puzzle view; the kind only changes the logged text.
 */
#include "views/ViewMakers.h"

#include "engine/util/Log.h"
#include "views/CMiniGame.h"

namespace {
CView* StandIn(const char* kind, TXmlNode& definition, CQuest* quest)
{
    LogErrorOnce("views: the %s view is not built yet: a plain puzzle view stands in", kind);
    // The caller gets a raw pointer to a new view, built from the definition and quest it passed.
    return new CMiniGame(definition, quest);
}
} // namespace

CView* MakeBrickGameView(TXmlNode& definition, CQuest* quest) { return StandIn("brick game", definition, quest); }

CView* MakeWeighterView(TXmlNode& definition, CQuest* quest) { return StandIn("balance scale", definition, quest); }

CView* MakeFrogsView(TXmlNode& definition, CQuest* quest) { return StandIn("frogs", definition, quest); }
