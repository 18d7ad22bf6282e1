// The flower-vine puzzle ("LIANGAMEVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CLianGameView.
#include "minigames/MiniGames.h"

CView* CreateLianGameView(TXmlNode& element, IQuest* quest) { return MakePuzzleStandIn("LIANGAMEVIEW", element, quest); }
