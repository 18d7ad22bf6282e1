// The clock puzzle ("MINICLOCKVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniClockView.
#include "minigames/MiniGames.h"

CView* CreateMiniClockView(TXmlNode& element, CQuest* quest) { return MakePuzzleStandIn("MINICLOCKVIEW", element, quest); }
