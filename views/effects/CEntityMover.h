#pragma once
#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"
#include "scene/entities/CBaseEntity.h"
#include "views/effects/CBaseEffect.h"

class CQuest;

// The flight of a picked entity into the inventory strip. It carries the
// entity (owned by the strip, reached by weak pointer), so that the scene
// still finds the item while it flies. So far the flight is not animated:
// the item arrives at the first update.
class CEntityMover : public CBaseEffect {
    QM_CLASS(CEntityMover, CBaseEffect)
public:
    // The flight starts at the entity's picture, of the given size, over the scene.
    CEntityMover(CBaseEntity* carried, CQuest* /*scene*/, TVec2 /*startSize*/) : entity(carried) {}

    void Update(float) override { SetDone(); }
    const char* GetLogName() const override { return "CEntityMover"; }

    // The carried entity; null once it is gone.
    CBaseEntity* GetEntity() const { return entity.GetRaw(); }

private:
    TSafePointer<CBaseEntity*> entity;
};
