#pragma once
#include <string>

#include "scene/effects/CScriptEffect.h"

class CBaseEntity;

// A twinkle of particles shaped like an entity's picture: it plays "start"
// for a while, then "stop", and is done once its particles have died out.
// The effects file provides the animations "start" and "stop", a
// texture-shaped source "part.src" and the position "pos.h". A script effect
// with no class identity of its own; the star hint and the shine mark share it.
class CStarTwinkle : public CScriptEffect {
public:
    ~CStarTwinkle() override;

    void Update(float dt) override;

protected:
    // duration: seconds of "start" before "stop" is played. Takes the entity's
    // picture into the source when it can (truncating the position when asked);
    // answers that through pictureTaken.
    CStarTwinkle(const std::string& file, float duration, CBaseEntity* entity, bool truncate);

    bool pictureTaken = false;

private:
    float duration;
    float elapsed = 0;
};

// The idle twinkle that the quest puts on something the player could take,
// kept in that entity's child effects ("effects/star_hint.xml"). It stops at
// once and ends with its particles; without the entity's picture it is done at once.
class CStarHint : public CStarTwinkle {
public:
    explicit CStarHint(CBaseEntity* entity);
    const char* GetLogName() const override { return "CStarHint"; }
};

// The shine of a light entity, kept in its child effects ("effects/shine.xml"):
// three seconds of sparkle, then it ends with its particles.
class CStarMark : public CStarTwinkle {
public:
    explicit CStarMark(CBaseEntity* lightEntity);
    const char* GetLogName() const override { return "CStarMark"; }

    static constexpr float kSeconds = 3.0f;
};
