#pragma once
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"

class TXmlNode;
struct TLayerItem;

// The visual of a DROP scenery entity: the animator "effects/drop.xml", whose
// sprite "drop" slides from the rectangle's top-left corner to its
// bottom-right one, turned along that diagonal, over and over.
class CDropVisual : public CVisual {
    QM_CLASS(CDropVisual, CVisual)
public:
    CDropVisual(int left, int top, int right, int bottom);
};

// The scenery water drop ("DROP"): never hovered, never picked. It answers the class test of CEntity.
class CDropEntity : public CEntity {
public:
    CDropEntity(TXmlNode& element, IView* owner, CVisual* visual);
};

// The view factory's DROP row: the entity with a drop visual over the layer,
// the layer's level and "pick" "false". The caller appends it.
CEntity* MakeDropEntity(TXmlNode& element, IView* view, const TLayerItem& layer);
