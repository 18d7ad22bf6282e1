#pragma once
#include "scene/effects/CScriptEffect.h"

class CBaseEntity;

// A sparkle over an entity while the magnifier cursor ("lupa") is shown:
// over the bounds of its visual ("effects/shine_area.xml", rectangle source
// "part.src") or shaped like its picture ("effects/shine_tex.xml", texture
// source "part.src" at "pos.h"). Once the cursor mode is another, it plays
// "stop" and ends when its particles have died out. A script effect with no
// class identity of its own.
class CShineEffect : public CScriptEffect {
public:
    // area: over the visual's bounds, else shaped like its picture.
    CShineEffect(bool area, CBaseEntity* entity);

    void Update(float dt) override;
    const char* GetLogName() const override { return "CShineEffect"; }
};
