#include "views/effects/CHintEffect.h"

#include "engine/util/EventLog.h"

CHintEffect::CHintEffect(bool fromPanel, float x, float y)
{
    LogEvent("effect", "CHintEffect towards %s point %.0f %.0f", fromPanel ? "panel" : "screen", x, y);
    SetDone();
}

CHintEffect::CHintEffect(CBaseEntity* entity) : target(entity)
{
    LogEvent("effect", "CHintEffect towards %s", entity ? entity->GetId().c_str() : "(none)");
    SetDone();
}
