/*
 * Passes a puzzle's start and skip on to its view script; RunHook passes over a hook the script
 * lacks.
 */
#include "views/CMiniSimple.h"

CMiniSimple::CMiniSimple(TXmlNode& element, IQuest* owner) : CMiniGame(element, owner)
{
    kind = "MINI";
    if (InitFlag)
        CView::Update(kStartedAdvance);
    if (DoneFlag)
        Finish();
}

void CMiniSimple::Init()
{
    CMiniGame::Init();
    RunHook("OnInit");
}

bool CMiniSimple::OnSkip()
{
    RunHook("OnSkip");
    return true;
}
