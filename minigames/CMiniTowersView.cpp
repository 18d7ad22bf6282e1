// The tower stacking puzzle ("MINITOWERSVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniTowersView.
#include "minigames/MiniGames.h"

CView* CreateMiniTowersView(TXmlNode& element, CQuest* quest) { return MakePuzzleStandIn("MINITOWERSVIEW", element, quest); }
