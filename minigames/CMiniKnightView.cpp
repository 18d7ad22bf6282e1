// The knight puzzle ("MINIKNIGHTVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniKnightView.
#include "minigames/MiniGames.h"

CView* CreateMiniKnightView(TXmlNode& element, CQuest* quest) { return MakePuzzleStandIn("MINIKNIGHTVIEW", element, quest); }
