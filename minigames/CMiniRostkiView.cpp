// The sprout-jar shelf puzzle ("MINIGAMEROSTKIVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniRostkiView.
#include "minigames/MiniGames.h"

CView* CreateMiniRostkiView(TXmlNode& element, IQuest* quest) { return MakePuzzleStandIn("MINIGAMEROSTKIVIEW", element, quest); }
