#pragma once
#include <string>

class CQuest;
class TLuaStatePool;

// One Lua global of the script interface: its name, how many string
// arguments it reads, whether it answers a string, and the scene operation
// behind it (args holds argCount strings).
struct LuaMethodBinding {
    const char* name;
    int argCount;  // at most kMaxArgs
    bool answers;
    std::string (*call)(CQuest& scene, const std::string* args);

    static constexpr int kMaxArgs = 4;
};

// Registers every global of the table (it must outlive the states) in the
// pool's current state, then in each further state, as a closure bound to the
// scene. Arguments follow the binding's rule: the leading run of string
// arguments is read (a number ends it), the rest are ""; extras are ignored;
// no global raises a Lua error.
void RegisterLuaMethods(TLuaStatePool* pool, CQuest* scene, const LuaMethodBinding* table, int count);
