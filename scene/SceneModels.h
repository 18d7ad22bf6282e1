#pragma once
#include "animation/CAnimModel.h"
#include "scene/dynamic/CDynamicObject.h"
#include "scene/fog/CFog.h"
#include "scene/particles/CParticleSystem.h"

// Animator models made by the scene folder, each in files of its own: the
// particle system ("part_system"), the dynamic object ("dynamic_object",
// binary code 3) and the layered fog ("fog").

// Installs the scene folder's model maker in the animator's factory (start-up
// and tests call it once; calling it again does nothing).
void InstallSceneModels();
