// The vault dial puzzle ("MINIVAULTVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniVaultView.
#include "minigames/MiniGames.h"

CView* CreateMiniVaultView(TXmlNode& element, CQuest* quest) { return MakePuzzleStandIn("MINIVAULTVIEW", element, quest); }
