// The door-box puzzle ("MINIGAMEDVERVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMinigameDverView.
#include "minigames/MiniGames.h"

CView* CreateMinigameDverView(TXmlNode& element, CQuest* quest) { return MakePuzzleStandIn("MINIGAMEDVERVIEW", element, quest); }
