/*
 * Runs one script text in a row of Lua states, with index serving both as the nesting depth of
 * calls and as the cursor of registration. Setting the script loads the states, the registrar then
 * walks them through NextState, and that walk must bring index back to 0 before calls begin. Each
 * call takes the state at index and raises index while the function runs, so a call made from
 * inside it lands in the next state.
 */
#include "engine/script/TLuaStatePool.h"

#include <cstring>

#include "engine/script/ILuaManager.h"
#include "engine/script/LuaSupport.h"
#include "engine/util/StartupTimes.h"
#include "engine/util/StringUtil.h"

int ScriptCallDepth = 0;

namespace {
lua_State* NewStateOrDie()
{
    TStartupScope timed(kStartupScripts);
    lua_State* state = NewLuaState();
    if (!state)
        ScriptError("not enough memory");
    return state;
}
} // namespace

TLuaStatePool::TLuaStatePool(int n)
{
    if (n < 1)
        n = 1;
    for (int i = 0; i < n; ++i)
        states.push_back(NewStateOrDie());
    count = n;
    current = states[0];
}

TLuaStatePool::~TLuaStatePool()
{
    for (lua_State* state : states)
        lua_close(state);
}

void TLuaStatePool::LoadInto(lua_State* state)
{
    TStartupScope timed(kStartupScripts);
    // The text is both the chunk and its name, so messages name the chunk by its first line.
    size_t size = strlen(text.c_str());
    LoadLuaText(state, text.c_str(), size, text.c_str());
    CallLua(state, 0, LUA_MULTRET);
    // Drops whatever the top level returned, since LUA_MULTRET leaves every value on the stack.
    lua_settop(state, 0);
}

void TLuaStatePool::SetScript(const std::string& script)
{
    text = script;
    for (lua_State* state : states)
        LoadInto(state);
}

void TLuaStatePool::PushArg(const std::string& arg) { args.push_back(arg); }

void TLuaStatePool::AddState()
{
    adding = true;
    current = NewStateOrDie();
    // With 2 states and index 2, the new state lands in slot 2, just where Call looks next.
    states.push_back(current);
    ++count;
    LoadInto(current);
    // NextState answers false at once while adding: only the new state is registered.
    registrar->RegisterFunctions(this, registrar);
    adding = false;
}

bool TLuaStatePool::HasFunction(const std::string& name) const
{
    if (states.empty() || !states[0])
        return false;
    lua_State* state = states[0];
    lua_getfield(state, LUA_GLOBALSINDEX, name.c_str());
    const bool function = lua_isfunction(state, -1);
    // The pop leaves the stack as it was found, since this state may be in the middle of a call.
    lua_pop(state, 1);
    return function;
}

std::string TLuaStatePool::Call(const std::string& name, bool wantResult)
{
    if (index >= count) {
        if (!registrar)
            ScriptError(Format("script: call of '%s' nested %d deep in a pool of %d states", name.c_str(), index + 1,
                               count)
                            .c_str());
        AddState();
    }
    TStartupScope timed(kStartupScripts);
    lua_State* state = states[index];
    current = state;
    lua_getfield(state, LUA_GLOBALSINDEX, name.c_str());
    // The queue is emptied before the function runs: a nested call starts with its own arguments only.
    int n = static_cast<int>(args.size());
    for (const std::string& arg : args)
        lua_pushstring(state, arg.c_str());
    args.clear();
    ++index;
    ++ScriptCallDepth;
    CallLua(state, n, wantResult ? 1 : 0);
    --index;
    --ScriptCallDepth;
    current = states[index];
    if (!wantResult)
        return std::string();
    std::string result;
    // The type is tested first because lua_tostring gives null for other types; the text is copied
    // before the pop, after which Lua may collect it.
    if (lua_type(state, -1) == LUA_TSTRING || lua_type(state, -1) == LUA_TNUMBER)
        result = lua_tostring(state, -1);
    lua_pop(state, 1);
    return result;
}

bool TLuaStatePool::NextState()
{
    if (adding)
        return false;
    // In a pool of 2, the first answer is true with index 1, the second false with index back at
    // 0.
    ++index;
    if (index < count) {
        current = states[index];
        return true;
    }
    index = 0;
    current = states[0];
    return false;
}
