// The fish puzzle ("MINIFISHVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniFishView.
#include "minigames/MiniGames.h"

CView* CreateMiniFishView(TXmlNode& element, CQuest* quest) { return MakePuzzleStandIn("MINIFISHVIEW", element, quest); }
