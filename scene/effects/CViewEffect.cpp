/*
 * Points ActiveViewEffect at the newest view effect until that one is destroyed.
 */
#include "scene/effects/CViewEffect.h"

CViewEffect* ActiveViewEffect = nullptr;

CViewEffect::CViewEffect() { ActiveViewEffect = this; }

CViewEffect::~CViewEffect()
{
    if (ActiveViewEffect == this)
        ActiveViewEffect = nullptr;
}

