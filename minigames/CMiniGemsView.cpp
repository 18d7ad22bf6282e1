// The gem puzzle ("MINIGEMSVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniGemsView.
#include "minigames/MiniGames.h"

CView* CreateMiniGemsView(TXmlNode& element, CQuest* quest) { return MakePuzzleStandIn("MINIGEMSVIEW", element, quest); }
