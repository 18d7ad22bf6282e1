// The pedestal gem-ring puzzle ("MINIPEDESTALVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniPedestalView.
#include "minigames/MiniGames.h"

CView* CreateMiniPedestalView(TXmlNode& element, IQuest* quest) { return MakePuzzleStandIn("MINIPEDESTALVIEW", element, quest); }
