/*
 * Forwards an animation request for an entity id straight to the quest.
 */
#include "views/HogScriptGlobals.h"

#include "quest/CQuest.h"

void SetEntityAnimation(CQuest& quest, const std::string& id, const std::string& animation)
{
    quest.SetAnimation(id, animation);
}
