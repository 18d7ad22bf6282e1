/*
 * Puts a fog model into a visual's animator and wraps that visual in an inactive entity that
 * cannot be picked up. The same element configures both the fog and the entity.
 */
#include "scene/entities/CFogVisual.h"

#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "scene/fog/CFog.h"

CFogVisual::CFogVisual(const std::string& texture, TXmlNode& element, int left, int top, int right, int bottom)
{
    NewAnimator();
    auto* fog = new CFog(animator.get(), "fog");
    fog->SetTexture(texture);
    fog->SetRect(left, top, right, bottom);
    // Comes after SetTexture, so that a picture named by the element can replace the default one.
    fog->LoadFog(element);
    animator->AddModelBack(fog);
}

CFog* CFogVisual::GetFog() { return dynamic_cast<CFog*>(animator->GetModel("fog")); }

CFogEntity::CFogEntity(TXmlNode& element, IView* owner, CVisual* visual) : CEntity(element, owner, visual)
{
    kind = "FOG";
    active = false;
}

CEntity* MakeFogEntity(TXmlNode& element, IView* view, const TLayerItem& layer)
{
    auto* visual = new CFogVisual("fog.png", element, layer.left, layer.top, layer.right, layer.bottom);
    visual->level = layer.index;
    auto* entity = new CFogEntity(element, view, visual);
    entity->SetValue("pick", "false");
    return entity;
}
