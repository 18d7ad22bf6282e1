// The picture-rotator puzzle ("MINIKARTINAVIEW"): its view is not built yet; the plain
// puzzle view stands in until this file holds CMiniKartinaView.
#include "minigames/MiniGames.h"

CView* CreateMiniKartinaView(TXmlNode& element, CQuest* quest) { return MakePuzzleStandIn("MINIKARTINAVIEW", element, quest); }
