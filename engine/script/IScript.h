#pragma once
#include <memory>

#include "engine/script/TLuaStatePool.h"
#include "engine/util/TSafePointer.h"

// The script of one scripted object (quest, view, entity, task): a Lua text
// and, once Init has run, the pool that runs it. Callers push arguments and
// call functions through pool.
class IScript {
public:
    // text belongs to the owner's description and must outlive the script.
    explicit IScript(const char* text) : text(text) {}
    virtual ~IScript() = default;
    IScript(const IScript&) = delete;
    IScript& operator=(const IScript&) = delete;

    // Creates and loads the pool (the holders of the game scene implement it).
    virtual void Init() = 0;

    TSafeRegistry& GetSafeRegistry() { return registry; }

    // Declared first so that it goes last: the pool closes its states, then weak pointers are nulled.
    TSafePointerInterface<IScript*> registry;
    std::unique_ptr<TLuaStatePool> pool;  // null until Init
    const char* text;
};
