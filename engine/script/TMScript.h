#pragma once
#include <cstdio>
#include <memory>
#include <string>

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

// A Lua string literal in single quotes (or the given quote) holding the text
// exactly: quotes, backslashes and control bytes are escaped, so a name from
// the data can never end the literal early or add code to the script it is
// put in front of.
inline std::string LuaQuoted(const std::string& text, char quote = '\'')
{
    std::string out(1, quote);
    for (unsigned char c : text) {
        if (c == '\\' || c == static_cast<unsigned char>(quote)) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\%03u", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + quote;
}
