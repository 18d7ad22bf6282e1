#pragma once
#include "scene/effects/CBaseEffect.h"

// An effect that replaces the picture of a scene for a while. While it is the
// active one and answers false to IsSceneVisible, views neither draw nor
// update their entities and take no mouse input; their own effect lists (which
// hold the view effect itself) still run.
class CViewEffect : public CBaseEffect {
    QM_CLASS(CViewEffect, CBaseEffect)
public:
    // Becomes ActiveViewEffect.
    CViewEffect();
    // Forgets ActiveViewEffect when it is this effect (a later one may have taken it over).
    ~CViewEffect() override;

    virtual bool IsSceneVisible() { return true; }
};

// The view effect in force, or null.
extern CViewEffect* ActiveViewEffect;

// True while a view effect hides the scene (asked twice a frame by every view).
inline bool IsSceneHidden() { return ActiveViewEffect && !ActiveViewEffect->IsSceneVisible(); }
