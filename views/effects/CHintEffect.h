#pragma once
#include <string>

#include "engine/util/TSafePointer.h"
#include "scene/entities/CBaseEntity.h"
#include "views/effects/CBaseEffect.h"

// The hint sparkle that flies from the flask of the HUD bar to what the player
// could do next, added to the quest's effects by the hint searches. A stand-in
// until the particle trail exists: it logs its target and is done at once.
class CHintEffect : public CBaseEffect {
    QM_CLASS(CHintEffect, CBaseEffect)
public:
    // Towards a point: of the quest's current panel (fromPanel), else of the screen.
    CHintEffect(bool fromPanel, float x, float y);
    // Towards an entity.
    explicit CHintEffect(CBaseEntity* entity);

    void Update(float) override {}
    const char* GetLogName() const override { return "CHintEffect"; }

    // The entity aimed at (null for a point or once it is gone).
    CBaseEntity* GetTarget() const { return target.GetRaw(); }

private:
    TSafePointer<CBaseEntity*> target;
};
