#include "engine/app/TAppParams.h"

#include <cstdlib>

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
    auto it = AppParams->params.find(key);
    return it == AppParams->params.end() ? "" : it->second;
}

std::string AppDataFolder()
{
    std::string home(".");
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        home.assign(xdg);
    else if (const char* user = std::getenv("HOME"); user && *user)
        home.assign(user).append("/.local/share");
    return home.append("/Quillmoor.Sablemere");
}
