/*
 * Makes Lua states on one replaceable, process-wide allocator and ends the program when a load or
 * call fails. Loads and calls leave their error object on top of the stack, where the reporting
 * function picks it up, prints it and exits. The panic handler sends errors raised outside a
 * protected call down the same path.
 */
#include "engine/script/LuaSupport.h"

#include <cstdio>
#include <cstdlib>

namespace {

void* PlainAlloc(void*, void* block, size_t, size_t size)
{
    // Lua frees through this same function by asking for size 0; a null block makes realloc
    // allocate afresh.
    if (size == 0) {
        free(block);
        return nullptr;
    }
    return realloc(block, size);
}

struct TDefaultAllocator {
    lua_Alloc function = &PlainAlloc;
    void* user = nullptr;
};

TDefaultAllocator& DefaultAllocator()
{
    static TDefaultAllocator allocator;
    return allocator;
}

// Errors raised outside any protected call reach here instead of aborting.
int Panic(lua_State* state) { ScriptErrorFromState(state); }

} // namespace

void GetDefaultLuaAllocator(lua_Alloc* function, void** user)
{
    *function = DefaultAllocator().function;
    *user = DefaultAllocator().user;
}

void SetDefaultLuaAllocator(lua_Alloc function, void* user)
{
    DefaultAllocator().function = function ? function : &PlainAlloc;
    // The user word goes with its function, so the plain allocator gets none; states already made
    // keep the pair they were created with.
    DefaultAllocator().user = function ? user : nullptr;
}

lua_State* NewLuaState()
{
    lua_State* state = lua_newstate(DefaultAllocator().function, DefaultAllocator().user);
    if (state)
        lua_atpanic(state, &Panic);
    return state;
}

void ScriptError(const char* message)
{
    fprintf(stderr, "\n%s\n", message);
    fflush(stderr);
    exit(1);
}

void ScriptErrorFromState(lua_State* state)
{
    const char* message = lua_tostring(state, -1);
    ScriptError(message ? message : "(error object is not a string)");
}

void LoadLuaText(lua_State* state, const char* text, size_t size, const char* chunkName)
{
    if (luaL_loadbuffer(state, text, size, chunkName) != 0)
        ScriptErrorFromState(state);
}

void CallLua(lua_State* state, int args, int results)
{
    if (lua_pcall(state, args, results, 0) != 0)
        ScriptErrorFromState(state);
}
