#pragma once
#include <string>

#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"

class CFog;
class TXmlNode;
struct TLayerItem;

// The visual of a FOG scenery entity: its animator holds one fog model "fog"
// over a rectangle of the scene.
class CFogVisual : public CVisual {
    QM_CLASS(CFogVisual, CVisual)
public:
    // texture: the fog picture unless the element names another; the
    // rectangle is the fog's area.
    CFogVisual(const std::string& texture, TXmlNode& element, int left, int top, int right, int bottom);

    // Null only if the animator lost it.
    CFog* GetFog();
};

// The scenery fog ("FOG"): never hovered, never picked. It answers the class test of CEntity.
class CFogEntity : public CEntity {
public:
    CFogEntity(TXmlNode& element, IView* owner, CVisual* visual);
};

// The view factory's FOG row: the entity with a fog visual ("fog.png") over
// the layer, the layer's level and "pick" "false". The caller appends it.
CEntity* MakeFogEntity(TXmlNode& element, IView* view, const TLayerItem& layer);
