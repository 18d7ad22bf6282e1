#include "quest/LuaMethodBinding.h"

#include <lua.hpp>

#include <cstring>

#include "engine/script/TLuaStatePool.h"
#include "quest/CQuest.h"

namespace {
// The thunk of every global: upvalue 1 is its binding.
int LuaMethodThunk(lua_State* state)
{
    LuaMethodBinding binding;
    std::memcpy(&binding, lua_touserdata(state, lua_upvalueindex(1)), sizeof(binding));
    const SScriptGlobal& global = *binding.method;
    std::string args[SScriptGlobal::kMaxArgs];
    // lua_type, not lua_isstring: a number is not a string here and ends the run.
    for (int i = 0; i < global.argCount && lua_type(state, i + 1) == LUA_TSTRING; ++i) {
        size_t size = 0;
        const char* text = lua_tolstring(state, i + 1, &size);
        args[i].assign(text, size);
    }
    std::string result = global.call(*binding.target, args);
    if (binding.target->scriptTrace)
        binding.target->scriptTrace(global, args, result);
    if (!global.answers)
        return 0;
    lua_pushlstring(state, result.data(), result.size());
    return 1;
}
} // namespace

const SScriptGlobal* FindScriptGlobal(const std::string& name)
{
    for (int i = 0; i < ScriptGlobalCount(); ++i)
        if (name == ScriptGlobals()[i].name)
            return &ScriptGlobals()[i];
    return nullptr;
}

void RegisterLuaMethods(TLuaStatePool* pool, CQuest* target)
{
    RegisterLuaMethods(pool, target, ScriptGlobals(), ScriptGlobalCount());
}

void RegisterLuaMethods(TLuaStatePool* pool, CQuest* target, const SScriptGlobal* table, int count)
{
    do {
        lua_State* state = pool->current;
        for (int i = 0; i < count; ++i) {
            // A full userdata without metatable: the state frees it with the closure.
            void* block = lua_newuserdata(state, sizeof(LuaMethodBinding));
            const LuaMethodBinding binding{target, &table[i]};
            std::memcpy(block, &binding, sizeof(binding));
            lua_pushcclosure(state, LuaMethodThunk, 1);
            lua_setfield(state, LUA_GLOBALSINDEX, table[i].name);
        }
    } while (pool->NextState());
}
