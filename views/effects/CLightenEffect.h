#pragma once
#include "engine/util/TSafePointer.h"
#include "scene/entities/CBaseEntity.h"
#include "views/effects/CBaseEffect.h"

// The glow over an entity's close-up area while the mouse is over it, kept in
// the entity's child effects and found there by its class. A stand-in until
// the script effects exist: it remembers its entity and draws nothing; its
// animator, area binding and fades come with them.
class CLightenEffect : public CBaseEffect {
    QM_CLASS(CLightenEffect, CBaseEffect)
public:
    explicit CLightenEffect(CBaseEntity* entity) : entity(entity) {}

    // Never done by itself.
    void Update(float) override {}
    const char* GetLogName() const override { return "CLightenEffect"; }
    // Places the glow over the entity's area again.
    void BindArea() {}
    // Fade in and out as the mouse enters and leaves the entity.
    void Show() {}
    void Hide() {}

    CBaseEntity* GetEntity() const { return entity.GetRaw(); }

private:
    TSafePointer<CBaseEntity*> entity;
};
