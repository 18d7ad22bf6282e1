#pragma once
// The rigs of the scene tests on TSceneQuest: the entities and their views
// run without the quest (the test program links the floors up to views/).
#include "tests/scene/LiftTestSupport.h"
#include "tests/scene/SceneTestSupport.h"

using TRoomRig = TRoomRigOf<TSceneQuest>;
using TAnimRig = TAnimRigOf<TSceneQuest>;
using TLiftRig = TLiftRigOf<TSceneQuest>;
