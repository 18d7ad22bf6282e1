// The gong-stone pairs puzzle ("MINI_MADGONG"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniMadgong.
#include "minigames/MiniGames.h"

CView* CreateMiniMadgong(TXmlNode& element, IQuest* quest) { return MakePuzzleStandIn("MINI_MADGONG", element, quest); }
