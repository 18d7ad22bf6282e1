#include "scene/entities/CTutorEntity.h"

bool CTutorEntity::IsBlocked(const std::string&) { return false; }
