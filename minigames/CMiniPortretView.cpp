// The portrait painting puzzle ("MINIPORTRET"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniPortretView.
#include "minigames/MiniGames.h"

CView* CreateMiniPortretView(TXmlNode& element, IQuest* quest) { return MakePuzzleStandIn("MINIPORTRET", element, quest); }
