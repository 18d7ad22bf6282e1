#include "quest/LuaMethodBinding.h"

#include <lua.hpp>

#include "engine/script/TLuaStatePool.h"

namespace {
// The thunk of every global: upvalue 1 is the scene, upvalue 2 its table row.
int LuaMethodThunk(lua_State* state)
{
    auto* scene = static_cast<CQuest*>(lua_touserdata(state, lua_upvalueindex(1)));
    const auto* binding = static_cast<const LuaMethodBinding*>(lua_touserdata(state, lua_upvalueindex(2)));
    std::string args[LuaMethodBinding::kMaxArgs];
    // lua_type, not lua_isstring: a number is not a string here and ends the run.
    for (int i = 0; i < binding->argCount && lua_type(state, i + 1) == LUA_TSTRING; ++i) {
        size_t size = 0;
        const char* text = lua_tolstring(state, i + 1, &size);
        args[i].assign(text, size);
    }
    std::string result = binding->call(*scene, args);
    if (!binding->answers)
        return 0;
    lua_pushlstring(state, result.data(), result.size());
    return 1;
}
} // namespace

void RegisterLuaMethods(TLuaStatePool* pool, CQuest* scene, const LuaMethodBinding* table, int count)
{
    do {
        lua_State* state = pool->current;
        for (int i = 0; i < count; ++i) {
            lua_pushlightuserdata(state, scene);
            lua_pushlightuserdata(state, const_cast<LuaMethodBinding*>(&table[i]));
            lua_pushcclosure(state, LuaMethodThunk, 2);
            lua_setfield(state, LUA_GLOBALSINDEX, table[i].name);
        }
    } while (pool->NextState());
}
