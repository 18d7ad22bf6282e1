/*
 * Start parameters kept in a map that is reached only after a null check of its global pointer.
 */
#include "engine/app/TAppParams.h"

#include "engine/data/ProfileFiles.h"

TAppParams* AppParams = nullptr;

void SetParam(const std::string& key, const std::string& value)
{
    if (AppParams)
        AppParams->params[key] = value;
}

std::string GetParam(const std::string& key)
{
    if (!AppParams)
        return "";
    // Unlike operator[], find adds no entry for an absent key.
    auto it = AppParams->params.find(key);
    return it == AppParams->params.end() ? "" : it->second;
}

std::string AppDataFolder() { return ProfileDataFolder(); }
