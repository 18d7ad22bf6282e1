#pragma once
#include <string>

#include "engine/util/TSafePointer.h"
#include "scene/effects/CScriptEffect.h"
#include "scene/entities/CBaseEntity.h"

// The glow over an entity's close-up area while the mouse is over it
// ("effects/closeup_shine.xml": a sprite "entity" placed on the layer "shine"
// + area of the owner view's picture, faded through "trans.h"). Kept in the
// entity's child effects and found there by its class; never done by itself.
class CLightenEffect : public CScriptEffect {
    QM_CLASS(CLightenEffect, CScriptEffect)
public:
    explicit CLightenEffect(CBaseEntity* entity);
    ~CLightenEffect() override;

    // Models and animations only: the glow never ends by itself.
    void Update(float dt) override;
    const char* GetLogName() const override { return "CLightenEffect"; }
    // Places the glow over the entity's area (its value "area", else "shine",
    // else its id) when that changed; an area without a layer shows no glow
    // but is remembered.
    void BindArea();
    // Fade in and out from the current transparency as the mouse enters and
    // leaves the entity; a fade already under way in that direction goes on.
    void Show();
    void Hide();

    CBaseEntity* GetEntity() const { return entity.GetRaw(); }
    const std::string& GetAreaName() const { return areaName; }

    // A full fade in either direction takes this long.
    static constexpr float kFadeSeconds = 0.35f;

private:
    TSafePointer<CBaseEntity*> entity;
    std::string areaName;
};
