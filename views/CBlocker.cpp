/*
 * Constructs a blocker, replacing any "pick" its element gave with "false".
 */
#include "views/CBlocker.h"

CBlocker::CBlocker(TXmlNode& element, IView* owner, CVisual* visual) : CEntity(element, owner, visual)
{
    kind = "BLOCKER";
    SetValue("pick", "false");
}
