// The bath-pipe puzzle ("MINIBATHVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniBathView.
#include "minigames/MiniGames.h"

CView* CreateMiniBathView(TXmlNode& element, CQuest* quest) { return MakePuzzleStandIn("MINIBATHVIEW", element, quest); }
