// The radio tuning puzzle ("MINIRADIOVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniRadioView.
#include "minigames/MiniGames.h"

CView* CreateMiniRadioView(TXmlNode& element, IQuest* quest) { return MakePuzzleStandIn("MINIRADIOVIEW", element, quest); }
