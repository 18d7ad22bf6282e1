#pragma once
#include "scene/entities/CEntity.h"

// An entity that stops clicks and hover from reaching what lies under it
// (the view tests for it) and hides the entities it covers from the hints.
// It is never taken: its value "pick" is "false".
class CBlocker : public CEntity {
    QM_CLASS(CBlocker, CEntity)
public:
    CBlocker(TXmlNode& element, IView* owner, CVisual* visual);
};
