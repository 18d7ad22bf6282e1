/*
 * A glow whose place and fades follow one entity. BindArea turns the entity's values into a layer
 * name and moves the sprite there, while Show and Hide start fades from the current transparency.
 * The fade direction is stored on the entity, in its values "show" and "hide", and not in the
 * effect. Each of these steps ends with an update of 0, which applies the change without advancing
 * time.
 */
#include "scene/effects/CLightenEffect.h"

#include "animation/CAnimator.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/util/EventLog.h"
#include "scene/IView.h"
#include "scene/effects/EffectAnimation.h"

namespace {
TLayeredImage* OwnerPicture(CBaseEntity* entity)
{
    IView* owner = entity ? entity->GetOwner() : nullptr;
    return owner ? owner->GetPicture() : nullptr;
}
} // namespace

CLightenEffect::CLightenEffect(CBaseEntity* target)
    : CScriptEffect("effects/closeup_shine.xml", ""), entity(target)
{
    animator->layeredImage = OwnerPicture(target);
    BindArea();
}

CLightenEffect::~CLightenEffect() = default;

void CLightenEffect::Update(float dt)
{
    animator->UpdateModels(dt);
    animator->UpdateAnimations(dt);
}

void CLightenEffect::BindArea()
{
    CBaseEntity* target = entity.GetRaw();
    if (!target)
        return;
    std::string name = target->GetValue("area");
    if (name.empty())
        name = target->GetValue("shine");
    if (name.empty())
        name = target->GetId();
    // An unchanged area returns before any layer lookup, so repeated calls cost little.
    if (name == areaName)
        return;
    areaName = name;
    TLayeredImage* picture = OwnerPicture(target);
    const TLayerItem* layer = picture ? picture->FindLayer("shine" + name) : nullptr;
    auto* sprite = SafeCast<CSpriteAnimModel>(animator->GetModel("entity"));
    if (layer && sprite) {
        ApplyLayer(*layer, *sprite);
        const TPoint centre = layer->GetCenter();
        SetVectorHandle(*animator, "pos.h", static_cast<float>(centre.x), static_cast<float>(centre.y));
    }
    Update(0);
}

void CLightenEffect::Show()
{
    CBaseEntity* target = entity.GetRaw();
    // The entity's "show" value stops a repeated call from starting the fade again; Hide sets it
    // back to "false".
    if (!target || !animator->GetAnimation("show") || target->GetValue("show") == "true")
        return;
    const float t = animator->GetFloat("trans.h");
    // Only the missing part of the fade is timed: from 0.4 it takes 0.6 × 0.35 = 0.21 s.
    PlayFadeFrom(*animator, "show", "shows", t, (1 - t) * kFadeSeconds, -1);
    target->SetValue("show", "true");
    target->SetValue("hide", "false");
    Update(0);
    LogEvent("effect", "CLightenEffect shows %s", areaName.c_str());
}

void CLightenEffect::Hide()
{
    CBaseEntity* target = entity.GetRaw();
    if (!target || !animator->GetAnimation("hide") || target->GetValue("hide") == "true")
        return;
    const float t = animator->GetFloat("trans.h");
    // The mirror of Show: from 0.4 the way down to 0 takes 0.4 × 0.35 = 0.14 s.
    PlayFadeFrom(*animator, "hide", "hides", t, t * kFadeSeconds, -1);
    target->SetValue("show", "false");
    target->SetValue("hide", "true");
    Update(0);
    LogEvent("effect", "CLightenEffect hides %s", areaName.c_str());
}
