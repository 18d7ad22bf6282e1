// The spyglass puzzle ("MINISPYGLASSVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniSpyGlassView.
#include "minigames/MiniGames.h"

CView* CreateMiniSpyGlassView(TXmlNode& element, CQuest* quest) { return MakePuzzleStandIn("MINISPYGLASSVIEW", element, quest); }
