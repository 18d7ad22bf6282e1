#pragma once
#include <string>

#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"

class CAnimator;
class TXmlNode;
struct TLayerItem;

// The visual of a BUTTERFLY or DRAGONFLY scenery entity: its animator holds
// the entity's insects ("butter" or "dragon"), flying about a rectangle of the
// scene and landing now and then on its rest areas.
class CInsectVisual : public CVisual {
    QM_CLASS(CInsectVisual, CVisual)
public:
    // kind is "butterfly" or "dragonfly" (any other kind makes no insects);
    // "count" insects (0 or none: one butterfly or two dragonflies; negative:
    // none), each with the element's settings and the rectangle as flight area.
    CInsectVisual(TXmlNode& element, const std::string& kind, int left, int top, int right, int bottom);

    // A place where every insect of the visual may land on its idle flights.
    void AddRestArea(int left, int top, int right, int bottom);
    // The click of the insect entities on this visual's insects.
    bool Click(int x, int y);

    // The model name of this visual's insects: "butter", "dragon", or "" for another kind.
    const std::string& GetInsectName() const { return insectName; }

private:
    std::string insectName;
};

// The click test of the insect entities: the first model of that name in the
// animator, hit inside its unscaled picture centred on its sprite's position.
// A hit is consumed (true); a resting insect takes off at its next update.
// No such insect answers false.
bool ClickInsect(CAnimator& animator, const std::string& modelName, int x, int y);

// The scenery butterflies ("BUTTERFLY") and dragonflies ("DRAGONFLY"): never
// hovered, never picked; a click on one of their insects is theirs. They
// answer the class test of CEntity.
class CButterflyEntity : public CEntity {
public:
    CButterflyEntity(TXmlNode& element, IView* owner, CVisual* visual);
    bool OnClick(int x, int y) override;
};

class CDragonflyEntity : public CEntity {
public:
    CDragonflyEntity(TXmlNode& element, IView* owner, CVisual* visual);
    bool OnClick(int x, int y) override;
};

// The view factory's BUTTERFLY and DRAGONFLY rows: the entity of the element
// (its kind from the tag) with an insect visual over the layer, the layers
// named defModel (else the id) followed by 1, 2, ... as rest areas, the
// layer's level and "pick" "false". The caller appends it.
CEntity* MakeInsectEntity(TXmlNode& element, IView* view, const TLayerItem& layer);
