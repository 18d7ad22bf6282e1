#pragma once
#include <lua.hpp>

// The default allocator of every Lua state the engine makes: a function and its
// user word, process-wide. Initially the plain realloc/free allocator.
void GetDefaultLuaAllocator(lua_Alloc* function, void** user);
// A null function restores the plain allocator.
void SetDefaultLuaAllocator(lua_Alloc function, void* user);
// A new state with the default allocator, no library opened, and the engine's
// panic handler (a script error ends the program); null only when the
// allocator fails.
lua_State* NewLuaState();

// A script error: writes the message framed by line feeds ("\n%s\n") to
// standard error and ends the process with exit code 1. Every Lua error of the
// engine ends here, whether it was raised in a load, a call or a protected call.
[[noreturn]] void ScriptError(const char* message);
// The same with the error object on top of the state's stack.
[[noreturn]] void ScriptErrorFromState(lua_State* state);

// luaL_loadbuffer and lua_pcall whose failures are script errors: they return only on success.
void LoadLuaText(lua_State* state, const char* text, size_t size, const char* chunkName);
void CallLua(lua_State* state, int args, int results);
