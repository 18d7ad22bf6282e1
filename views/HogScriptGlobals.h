#pragma once
#include <string>

class CQuest;
class TLuaStatePool;

// The script globals of the hidden-object road, registered by the game scene
// before its own table (whose rows of the same names, once it has them, call
// the operations below):
//   SetAnimation(id, animation)  the entity plays it and keeps it as its value
//                                "animation"; a hidden-object item is found
//   AddHogTask(task)             the current hidden-object view starts the task
//   GetCurHog()                  the current task ("" outside a hidden-object view)
//   Collect(id)                  the hidden-object panel counts the item
void RegisterHogScriptGlobals(TLuaStatePool* pool, CQuest* scene);

// SetAnimation: nothing in probe mode; a CEntity with a visual plays the
// animation and sets its value "animation"; a CHogItem is then marked found.
void SetEntityAnimation(CQuest& quest, const std::string& id, const std::string& animation);
