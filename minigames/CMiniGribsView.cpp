// The mushroom puzzle ("MINIGRIBS"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniGribsView.
#include "minigames/MiniGames.h"

CView* CreateMiniGribsView(TXmlNode& element, CQuest* quest) { return MakePuzzleStandIn("MINIGRIBS", element, quest); }
