#pragma once
#include "engine/util/TMath.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"

class TXmlNode;
struct TLayerItem;

// The visual of a LEAFS scenery entity: the animator "effects/leafs.xml",
// whose particle system "leafs" lets leaves fall from a source strip to a
// target strip. The element may name the leaf picture ("texture"), the number
// of leaves ("count"), their size ("scale") and speed ("vel").
class CLeafVisual : public CVisual {
    QM_CLASS(CLeafVisual, CVisual)
public:
    CLeafVisual(TXmlNode& element, const TRect& source, const TRect& target);
};

// The scenery leaves ("LEAFS"): never hovered, never picked. It answers the class test of CEntity.
class CLeafEntity : public CEntity {
public:
    CLeafEntity(TXmlNode& element, IView* owner, CVisual* visual);
};

// The two strips of a LEAFS layer, each a tenth of its width high: the top
// one the leaves start from, the bottom one they fall to.
void LeafBands(const TLayerItem& layer, TRect& top, TRect& bottom);

// The view factory's LEAFS row: the entity with a leaf visual over the
// layer's bands, the layer's level and "pick" "false". The caller appends it.
CEntity* MakeLeafEntity(TXmlNode& element, IView* view, const TLayerItem& layer);
