// The owl-vine puzzle ("LIANOWLGAMEVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniLianOwlView.
#include "minigames/MiniGames.h"

CView* CreateMiniLianOwlView(TXmlNode& element, CQuest* quest) { return MakePuzzleStandIn("LIANOWLGAMEVIEW", element, quest); }
