// The food-chain puzzle ("MINIFOODCHAIN"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniFoodChainView.
#include "minigames/MiniGames.h"

CView* CreateMiniFoodChainView(TXmlNode& element, CQuest* quest) { return MakePuzzleStandIn("MINIFOODCHAIN", element, quest); }
