#pragma once
#include "engine/util/TMath.h"
#include "scene/entities/CEntity.h"

// A scenery plant ("PLANT"). One whose id holds "*" sways: touched by the
// mouse on an opaque pixel it sways five times faster, slowing back to its
// own pace within four seconds. It never takes the hover from other entities.
class CPlantEntity : public CEntity {
    QM_CLASS(CPlantEntity, CEntity)
public:
    CPlantEntity(TXmlNode& element, IView* owner, CVisual* visual);

    bool OnHover(int a, int b, int x, int y) override;
    void Update(float dt) override;
    // Inside the visual's box (from its position less its "entity.center") on
    // a pixel of its "entity" texture whose alpha is above 0.
    bool HitTestPixel(const TPoint& point);

    float speedFactor = 0;
    bool hovered = false;
    const bool sways;
};
