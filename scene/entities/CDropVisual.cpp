/*
 * Builds a sprite that falls along one diagonal of a layer's rectangle. The constructor loads the
 * effect, then overwrites the sprite's position and angle and the end points of its path with
 * values taken from the rectangle. The factory wraps the visual in an inactive entity that cannot
 * be picked up.
 */
#include "scene/entities/CDropVisual.h"

#include <cmath>

#include "animation/CAnimFunction.h"
#include "animation/CAnimModel.h"
#include "engine/assets/TLayeredImage.h"

CDropVisual::CDropVisual(int left, int top, int right, int bottom)
{
    NewAnimator();
    animator->Load("effects/drop.xml", false);
    auto* drop = SafeCast<CSpriteTransformModel>(animator->GetModel("drop"));
    if (drop) {
        drop->pos.Set(TVec2(static_cast<float>(left), static_cast<float>(top)));
        // A vertical path (no width) turns the drop straight down, as atan of an infinite slope does.
        const double dx = right - left, dy = bottom - top;
        // A layer 30 wide and 40 high gives atan(40 / 30), about 0.93 radians. An empty rectangle
        // gives 0, where dividing 0 by 0 would give NaN.
        drop->angle.Set(static_cast<float>(dx == 0 ? (dy == 0 ? 0.0 : std::copysign(kPi / 2.0, dy)) : std::atan(dy / dx)));
    }
    CAnimator::CAnim* fall = animator->GetAnimation("fall");
    auto* path = fall ? SafeCast<CAnimFunction2D>(fall->FindFunction("drop")) : nullptr;
    if (path && path->spline.keys.size() >= 2) {
        path->spline.keys[0].value = TVec2(static_cast<float>(left), static_cast<float>(top));
        path->spline.keys[1].value = TVec2(static_cast<float>(right), static_cast<float>(bottom));
    }
    animator->SetAnimation("drop");
}

CDropEntity::CDropEntity(TXmlNode& element, IView* owner, CVisual* visual) : CEntity(element, owner, visual)
{
    kind = "DROP";
    active = false;
}

CEntity* MakeDropEntity(TXmlNode& element, IView* view, const TLayerItem& layer)
{
    auto* visual = new CDropVisual(layer.left, layer.top, layer.right, layer.bottom);
    visual->level = layer.index;
    auto* entity = new CDropEntity(element, view, visual);
    entity->SetValue("pick", "false");
    return entity;
}
