#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/data/TStringTable.h"

// The start parameters ("cmd", "GameName", "Fullscreen"), reached through the
// global AppParams from EngineInit to EngineShutdown.
struct TAppParams {
    std::map<std::string, std::string> params;
    // The localised texts (GetString), loaded by EngineInit.
    std::unique_ptr<TStringTable> stringTable;
};

extern TAppParams* AppParams;

// Inserts or assigns; does nothing while AppParams does not exist.
void SetParam(const std::string& key, const std::string& value);
// The value, "" when absent or while AppParams does not exist.
std::string GetParam(const std::string& key);

// The player data folder, the profiles' own (ProfileDataFolder):
// "$XDG_DATA_HOME/Quillmoor.Sablemere", falling back to "~/.local/share" for
// the data home. No trailing slash.
std::string AppDataFolder();
