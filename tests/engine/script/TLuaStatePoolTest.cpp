/*
 * Drives a real TLuaStatePool with small Lua scripts and checks how nested calls, globals,
 * arguments, results and errors behave. The test script's Engine function re-enters the pool, so a
 * Lua function can call another one while it is still running, and that nested call runs in the
 * next state. TRegistrar installs Engine and records which states it was given. Arguments are
 * queued on the pool before Call, which uses them up. Errors end the process, so those cases run
 * as death tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/ILuaManager.h"
#include "engine/script/LuaSupport.h"
#include "engine/script/TLuaStatePool.h"

namespace {

// The script uses nothing but operators, because the states have no libraries. calls and mark are
// globals, so their values reveal which state a function ran in.
const char* kScript = R"(
function Outer(a) calls = (calls or 0) + 1; return Engine("Inner", a .. "!") end
function Inner(a) calls = (calls or 0) + 1; return a .. calls end
function Twice(a) return Engine("Inner", a) .. Engine("Inner", a) end
function Set(v) mark = v end
function Get() return mark end
function GetNested() return Engine("Get") end
function Join(a, b, c) if a == "1" and b == "" then return a .. "," .. c end return "numbers" end
function Number() return 42 end
function Nothing() end
function Nil() return nil end
function Table() return {} end
function Bool() return true end
)";

// "Engine(name, ...)" calls back into the pool, as the script interface does.
int EngineCall(lua_State* state)
{
    // The pool travels as the closure's upvalue, so the callback needs no global to find it.
    auto* pool = static_cast<TLuaStatePool*>(lua_touserdata(state, lua_upvalueindex(1)));
    int n = lua_gettop(state);
    std::string name = lua_tostring(state, 1);
    // Index 1 holds the function name, so the arguments start at 2. They must be queued before
    // Call, which takes whatever the queue holds.
    for (int i = 2; i <= n; ++i)
        pool->PushArg(lua_tostring(state, i));
    std::string result = pool->Call(name, true);
    lua_pushstring(state, result.c_str());
    return 1;
}

// The upvalue must be on the stack before lua_pushcclosure, which pops it. lua_setfield then pops
// the closure, leaving the stack as it was.
void RegisterEngine(lua_State* state, TLuaStatePool* pool)
{
    lua_pushlightuserdata(state, pool);
    lua_pushcclosure(state, &EngineCall, 1);
    lua_setfield(state, LUA_GLOBALSINDEX, "Engine");
}

struct TRegistrar : ILuaManager {
    std::vector<lua_State*> registeredIn;
    std::vector<bool> whileAdding;
    // Storing the manager in the pool lets the pool ask for registration again when it adds a
    // state. The loop body runs before NextState, so the current state is registered first. For a
    // state added later it runs just once.
    void RegisterFunctions(TLuaStatePool* pool, ILuaManager* manager) override
    {
        pool->registrar = manager;
        do {
            registeredIn.push_back(pool->current);
            whileAdding.push_back(pool->IsAdding());
            RegisterEngine(pool->current, pool);
        } while (pool->NextState());
    }
};

} // namespace

TEST(TLuaStatePool, NestedCallAddsAStateRegisteredAloneAndReusesIt)
{
    TLuaStatePool pool(1);
    pool.SetScript(kScript);
    TRegistrar registrar;
    registrar.RegisterFunctions(&pool, &registrar);
    ASSERT_EQ(registrar.registeredIn.size(), 1u);

    pool.PushArg("a");
    // Outer counts in state 0, Inner in the new state 1: each state has its own "calls".
    EXPECT_EQ(pool.Call("Outer", true), "a!1");
    EXPECT_EQ(pool.Count(), 2);
    EXPECT_EQ(pool.Index(), 0);
    EXPECT_EQ(pool.current, pool.State(0));
    EXPECT_EQ(ScriptCallDepth, 0);
    ASSERT_EQ(registrar.registeredIn.size(), 2u);
    EXPECT_EQ(registrar.registeredIn[1], pool.State(1));
    EXPECT_TRUE(registrar.whileAdding[1]);

    pool.PushArg("b");
    // State 1 still has calls at 1 from the first part, so the two Inner calls return b2 and b3. A
    // state made anew for each call would give b1 both times.
    EXPECT_EQ(pool.Call("Twice", true), "b2b3");
    EXPECT_EQ(pool.Count(), 2);
    EXPECT_EQ(registrar.registeredIn.size(), 2u);
}

// A requested size of 0 still gives one state. After the walk the pool must stand at state 0
// again, where outermost calls run.
TEST(TLuaStatePool, RegistrationVisitsEveryStateOnceAndEndsAtStateZero)
{
    TLuaStatePool pool(0);
    EXPECT_EQ(pool.Count(), 1);
    TLuaStatePool two(2);
    TRegistrar registrar;
    registrar.RegisterFunctions(&two, &registrar);
    EXPECT_EQ(registrar.registeredIn, (std::vector<lua_State*>{two.State(0), two.State(1)}));
    EXPECT_EQ(two.Index(), 0);
    EXPECT_EQ(two.current, two.State(0));
}

TEST(TLuaStatePool, GlobalsBelongToOneState)
{
    TLuaStatePool pool(2);
    pool.SetScript(kScript);
    TRegistrar registrar;
    registrar.RegisterFunctions(&pool, &registrar);
    pool.PushArg("here");
    pool.Call("Set", false);
    // Set and Get are both outermost calls and share state 0. GetNested runs there too, but its
    // Get runs in state 1, where mark was never set, so nil comes back as empty text.
    EXPECT_EQ(pool.Call("Get", true), "here");
    EXPECT_EQ(pool.Call("GetNested", true), "");
}

TEST(TLuaStatePool, ArgumentsAreStringsAndResultsConvertToText)
{
    TLuaStatePool pool(1);
    pool.SetScript(kScript);
    pool.PushArg("1");
    pool.PushArg("");
    pool.PushArg("x");
    // In Lua the number 1 does not equal "1", so Join reaches this result only if its arguments
    // arrive as strings. The empty string must also keep its place between the other two.
    EXPECT_EQ(pool.Call("Join", true), "1,x");
    pool.PushArg("ignored");
    EXPECT_EQ(pool.Call("Nothing", false), "");
    EXPECT_EQ(pool.Call("Join", true), "numbers");  // the queue was emptied by the call before

    struct TCase {
        const char* function;
        const char* text;
    } cases[] = {{"Number", "42"}, {"Nothing", ""}, {"Nil", ""}, {"Table", ""}, {"Bool", ""}};
    for (const TCase& c : cases)
        EXPECT_EQ(pool.Call(c.function, true), c.text) << c.function;
    // Results must be popped whatever their type, or the stack would grow with each call.
    EXPECT_EQ(lua_gettop(pool.State(0)), 0);
}

TEST(TLuaStatePool, StatesHaveNoLibraries)
{
    TLuaStatePool pool(1);
    // In a bare state each of these names is nil, so the chain of or falls through to 'no'.
    pool.SetScript("function HasPrint() if print or string or os or io or require then return 'yes' end return 'no' end");
    EXPECT_EQ(pool.Call("HasPrint", true), "no");
}

TEST(TLuaStatePool, DefaultAllocatorMakesEveryState)
{
    struct TCounter {
        // Follows the lua_Alloc contract: size 0 frees the block and returns null, and any other
        // size goes to realloc, which also allocates when the block is null.
        static void* Alloc(void* user, void* block, size_t, size_t size)
        {
            ++*static_cast<int*>(user);
            if (size == 0) {
                free(block);
                return nullptr;
            }
            return realloc(block, size);
        }
    };
    int calls = 0;
    SetDefaultLuaAllocator(&TCounter::Alloc, &calls);
    {
        TLuaStatePool pool(1);
        pool.SetScript("x = 1");
    }
    // The default is shared by the whole process, so it is reset before calls goes out of scope.
    // Otherwise later pools would count through a dangling pointer.
    SetDefaultLuaAllocator(nullptr, nullptr);
    lua_Alloc function;
    void* user;
    GetDefaultLuaAllocator(&function, &user);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(user, nullptr);
}

using TLuaStatePoolDeathTest = testing::Test;

TEST(TLuaStatePoolDeathTest, SyntaxErrorPrintsFramedMessageAndExits)
{
    // The threadsafe style runs the test program again for the child, so the statement starts in a
    // fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TLuaStatePool pool(1);
            pool.SetScript("function Broken(");
        },
        testing::ExitedWithCode(1), "^\n\\[string \"function Broken\\(\"\\]:1: [^\n]*\n$");
}

TEST(TLuaStatePoolDeathTest, UndefinedFunctionAndRuntimeErrorsExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TLuaStatePool pool(1);
            pool.SetScript(kScript);
            pool.Call("Missing", false);
        },
        testing::ExitedWithCode(1), "^\n[^\n]*attempt to call a nil value\n$");
    // The pattern has no anchors here, because Lua puts the chunk name and line before this text.
    EXPECT_EXIT(
        {
            TLuaStatePool pool(1);
            pool.SetScript("function Bad() return nothing .. 1 end");
            pool.Call("Bad", true);
        },
        testing::ExitedWithCode(1), "attempt to concatenate global 'nothing'");
}

TEST(TLuaStatePoolDeathTest, NestingDeeperThanAPoolWithoutRegistrarIsAScriptError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TLuaStatePool pool(1);
            pool.SetScript(kScript);
            RegisterEngine(pool.State(0), &pool);
            pool.PushArg("a");
            pool.Call("Outer", true);
        },
        testing::ExitedWithCode(1), "^\nscript: call of 'Inner' nested 2 deep in a pool of 1 states\n$");
}
