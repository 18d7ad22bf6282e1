#pragma once
#include <string>

class CQuest;
class TLuaStatePool;

// One Lua global of the script interface: its name, how many string
// arguments it reads, whether it answers a string, and the scene operation
// behind it (args holds kMaxArgs strings, the unread ones "").
struct SScriptGlobal {
    const char* name;
    int argCount;  // at most kMaxArgs
    bool answers;
    std::string (*call)(CQuest& scene, const std::string* args);

    static constexpr int kMaxArgs = 4;
};

// The contents of the Lua userdata that is the one upvalue of every global's
// closure: the scene the call goes to and the global's row in a static table
// of script globals. The scene must outlive the states (it owns its scripts).
struct LuaMethodBinding {
    CQuest* target;
    const SScriptGlobal* method;
};

// The script interface: every global in registration order (ScriptGlobals.cpp).
const SScriptGlobal* ScriptGlobals();
int ScriptGlobalCount();
// The row of that name, or null.
const SScriptGlobal* FindScriptGlobal(const std::string& name);

// Registers every global of the table as a closure bound to the target, in
// the pool's current state and then in each further state the pool moves to
// (only the state being added while the pool adds one). Arguments follow the
// binding's rule: the leading run of string arguments is read (a number or
// any other type ends it), the rest are ""; extras are ignored; no global
// raises a Lua error. A string result is pushed as one Lua string.
void RegisterLuaMethods(TLuaStatePool* pool, CQuest* target);
// The same for a table of further globals (it must outlive the states), such
// as a tool's scene adds after the interface; a name registered before is replaced.
void RegisterLuaMethods(TLuaStatePool* pool, CQuest* target, const SScriptGlobal* table, int count);
