#pragma once
#include <string>
#include <vector>

struct lua_State;
class ILuaManager;

// Calls in progress through any pool; a close request waits while it is not 0.
extern int ScriptCallDepth;

// Independent Lua states that all run one script text. Each nesting level of
// calls into the script runs in its own state (a state can't be re-entered),
// and a pool with a registrar adds a state, loaded and registered like the
// others, whenever calls nest deeper than it has states. Main thread only.
class TLuaStatePool {
public:
    // n states (at least one), none with a library: scripts see only what the registrar adds.
    explicit TLuaStatePool(int n);
    ~TLuaStatePool();
    TLuaStatePool(const TLuaStatePool&) = delete;
    TLuaStatePool& operator=(const TLuaStatePool&) = delete;

    // Loads the text into every state and runs its top level there; kept for states added later.
    void SetScript(const std::string& text);
    // Queues an argument for the next Call.
    void PushArg(const std::string& arg);
    // Calls the global function name with the queued arguments; its first
    // result as text with wantResult (a number in Lua's text form, anything but
    // a string or number as ""), else "". A name that is not a function, or a
    // call nested deeper than a pool without registrar holds, is a script error.
    std::string Call(const std::string& name, bool wantResult);
    // True when the script defines a global function of that name (asked of
    // the first state: every state runs the same text).
    bool HasFunction(const std::string& name) const;
    // The registration cursor: moves current to the next state to register;
    // false once every state (or, while one is being added, that one) is done.
    bool NextState();

    int Index() const { return index; }
    int Count() const { return count; }
    bool IsAdding() const { return adding; }
    lua_State* State(int i) const { return states[i]; }

    lua_State* current = nullptr;     // where the next registration or call happens
    ILuaManager* registrar = nullptr; // set by the registrar on its first run

private:
    void AddState();
    void LoadInto(lua_State* state);

    std::vector<std::string> args;
    std::vector<lua_State*> states;
    int count = 0;
    int index = 0;
    bool adding = false;
    std::string text;
};
