// The letter lock puzzle ("MINIZAMOK"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniZamok.
#include "minigames/MiniGames.h"

CView* CreateMiniZamok(TXmlNode& element, CQuest* quest) { return MakePuzzleStandIn("MINIZAMOK", element, quest); }
