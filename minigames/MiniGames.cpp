/*
 * Builds a plain CMiniGame in place of a puzzle view and logs its tag.
 */
#include "minigames/MiniGames.h"

#include "engine/util/Log.h"
#include "views/CMiniGame.h"

CView* MakePuzzleStandIn(const char* tag, TXmlNode& element, IQuest* quest)
{
    LogErrorOnce("quest: the puzzle view %s is not built yet: a plain puzzle view stands in", tag);
    return new CMiniGame(element, quest);
}
