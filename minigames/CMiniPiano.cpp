// The piano puzzle ("MINIPIANO"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniPiano.
#include "minigames/MiniGames.h"

CView* CreateMiniPiano(TXmlNode& element, IQuest* quest) { return MakePuzzleStandIn("MINIPIANO", element, quest); }
