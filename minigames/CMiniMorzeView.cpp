// The Morse-code puzzle ("MINIMORZEVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniMorzeView.
#include "minigames/MiniGames.h"

CView* CreateMiniMorzeView(TXmlNode& element, CQuest* quest) { return MakePuzzleStandIn("MINIMORZEVIEW", element, quest); }
