/*
 * Logs the entity's id, or "(none)" for null, then finishes.
 */
#include "views/effects/CStarHint.h"

#include "engine/util/EventLog.h"

CStarHint::CStarHint(CBaseEntity* entity)
{
    LogEvent("effect", "CStarHint on %s", entity ? entity->GetId().c_str() : "(none)");
    SetDone();
}
