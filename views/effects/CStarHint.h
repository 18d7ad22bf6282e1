#pragma once
#include "scene/entities/CBaseEntity.h"
#include "views/effects/CBaseEffect.h"

// The idle twinkle on something the player could take, kept in that entity's
// child effects. A stand-in until the script effects exist: it logs its entity
// and is done at once.
class CStarHint : public CBaseEffect {
public:
    explicit CStarHint(CBaseEntity* entity);

    void Update(float) override {}
    const char* GetLogName() const override { return "CStarHint"; }
};
