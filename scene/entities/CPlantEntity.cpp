/*
 * Makes a plant sway faster when the mouse touches it. OnHover tests the mouse against the plant's
 * pixels and raises speedFactor, and Update lets the factor fall back to 1 while stretching the
 * time step it hands to CEntity.
 */
#include "scene/entities/CPlantEntity.h"

#include "engine/data/TXmlNode.h"
#include "engine/render/TTexture.h"
#include "engine/window/TWindowManager.h"
#include "scene/IView.h"
#include "scene/entities/CVisual.h"

CPlantEntity::CPlantEntity(TXmlNode& element, IView* owner_, CVisual* visual_)
    : CEntity(element, owner_, visual_), sways(element.GetAttribute("id").find('*') != std::string::npos)
{
    kind = "PLANT";
}

bool CPlantEntity::HitTestPixel(const TPoint& point)
{
    if (!visual)
        return false;
    const TVec2 at = visual->GetVector("entity.pos"), centre = visual->GetVector("entity.center");
    const TVec2 size = visual->GetVector("size");
    const int left = TruncToInt(at.x - centre.x), top = TruncToInt(at.y - centre.y);
    const int right = left + TruncToInt(size.x), bottom = top + TruncToInt(size.y);
    if (point.x < left || point.x >= right || point.y < top || point.y >= bottom)
        return false;
    const TTextureRef* texture = visual->GetEntityTexture();
    if (!texture)
        return true;
    TTexture* sheet = texture->GetTexture().Get();
    // Maps the point into the sheet: with left 80 and r.left 256, a point at x 85 reads column
    // 261.
    const TRect r = texture->GetRect();
    // A sheet that is not loaded counts as opaque, as for the other hit tests.
    return !sheet || sheet->GetAlphaAt(static_cast<float>(point.x - left + r.left),
                                       static_cast<float>(point.y - top + r.top)) > 0;
}

bool CPlantEntity::OnHover(int, int, int, int)
{
    if (!sways)
        return false;
    TPoint mouse = MousePos;
    if (owner) {
        owner->ViewToScreen(mouse);
        mouse.x += owner->GetRect().left;
        mouse.y += owner->GetRect().top;
    }
    if (HitTestPixel(mouse)) {
        // Comparing with exactly 1 works because Update clamps to that value. A mouse that stays
        // on the plant sets off one burst; it must leave before the next.
        if (speedFactor == 1 && !hovered)
            speedFactor = 5;
        hovered = true;
    } else {
        hovered = false;
    }
    return false;
}

void CPlantEntity::Update(float dt)
{
    if (!sways) {
        CEntity::Update(dt);
        return;
    }
    // The factor falls by unscaled time: at 5 with dt 0.5 it becomes 4.5, and the entity advances
    // by 2.25.
    if (speedFactor > 1)
        speedFactor -= dt;
    if (speedFactor < 1)
        speedFactor = 1;
    CEntity::Update(dt * speedFactor);
}
