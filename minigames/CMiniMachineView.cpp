// The typing-machine puzzle ("MINIMACHINEVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniMachineView.
#include "minigames/MiniGames.h"

CView* CreateMiniMachineView(TXmlNode& element, IQuest* quest) { return MakePuzzleStandIn("MINIMACHINEVIEW", element, quest); }
