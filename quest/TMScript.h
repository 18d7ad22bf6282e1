#pragma once
#include <memory>

#include "engine/script/IScript.h"
#include "engine/script/TLuaStatePool.h"

// The script holder of the quest, its views and its entities: a pool of Lua
// states running one text, with the owner's script functions registered in
// every state once the text has run. The text's top level therefore cannot
// call those functions; it only defines functions and globals.
template <class TOwner>
class TMScript : public IScript {
public:
    // text must outlive the holder (entities and views own it); runs Init at once.
    TMScript(TOwner* owner, const char* text, int stateCount) : IScript(text), owner(owner), stateCount(stateCount)
    {
        Init();
    }

    void Init() override
    {
        if (initialised)
            return;
        pool = std::make_unique<TLuaStatePool>(stateCount);
        pool->SetScript(text ? text : "");
        // A holder made without a scene (tools, tests) runs its text with no functions registered.
        if (owner)
            owner->RegisterFunctions(pool.get(), owner);
        initialised = true;
    }

    TOwner* owner;
    bool initialised = false;
    int stateCount;
};
