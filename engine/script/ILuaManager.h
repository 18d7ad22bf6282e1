#pragma once

class TLuaStatePool;

// The registrar of the script interface (the game scene and the main menu): it
// puts every engine function into the states of a pool.
class ILuaManager {
public:
    virtual ~ILuaManager() = default;
    // Stores manager as the pool's registrar, then registers each function in
    // pool->current and calls pool->NextState() until it answers false.
    virtual void RegisterFunctions(TLuaStatePool* pool, ILuaManager* manager) = 0;
};
