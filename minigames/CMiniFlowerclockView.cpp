// The flower-clock puzzle ("MINIFLOWERCLOCKVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniFlowerclockView.
#include "minigames/MiniGames.h"

CView* CreateMiniFlowerclockView(TXmlNode& element, CQuest* quest) { return MakePuzzleStandIn("MINIFLOWERCLOCKVIEW", element, quest); }
