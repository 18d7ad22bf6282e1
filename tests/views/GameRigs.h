#pragma once
// The scene tests' rigs in the game scene itself, for the tests of views,
// screens and the quest.
#include "quest/CQuest.h"
#include "tests/scene/LiftTestSupport.h"
#include "tests/scene/SceneTestSupport.h"

using TRoomRig = TRoomRigOf<CQuest>;
using TAnimRig = TAnimRigOf<CQuest>;
using TLiftRig = TLiftRigOf<CQuest>;
