// The electric-lamp puzzle ("ELELAMPGAMEVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CElectroLampView.
#include "minigames/MiniGames.h"

CView* CreateElectroLampView(TXmlNode& element, CQuest* quest) { return MakePuzzleStandIn("ELELAMPGAMEVIEW", element, quest); }
