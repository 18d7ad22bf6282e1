// The letter-tile puzzle ("ARCIMBOLDOVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CArcimboldoView.
#include "minigames/MiniGames.h"

CView* CreateArcimboldoView(TXmlNode& element, CQuest* quest) { return MakePuzzleStandIn("ARCIMBOLDOVIEW", element, quest); }
