// The microscope puzzle ("MINIMICROSCOPEVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniMicroscopeView.
#include "minigames/MiniGames.h"

CView* CreateMiniMicroscopeView(TXmlNode& element, IQuest* quest) { return MakePuzzleStandIn("MINIMICROSCOPEVIEW", element, quest); }
