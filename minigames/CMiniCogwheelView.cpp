// The cogwheel puzzle ("MINICOGWHEEL"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniCogwheelView.
#include "minigames/MiniGames.h"

CView* CreateMiniCogwheelView(TXmlNode& element, CQuest* quest) { return MakePuzzleStandIn("MINICOGWHEEL", element, quest); }
