#pragma once
#include <string>

#include "scene/entities/CBaseEntity.h"

// A hole in a background view's layers through which its owner draws
// something of its own (the main menu draws its dialog there): drawn at the
// level of its layer, it takes every click that reaches it, so nothing under
// it is clicked through the dialog. The owner is not owned and outlives the
// view that holds the entity.
template <class Owner>
class CShadowEntity : public CBaseEntity {
public:
    using DrawCall = void (Owner::*)();

    CShadowEntity(const std::string& entityId, DrawCall drawCall, Owner* owner, int level)
        : drawCall(drawCall), owner(owner), level(level)
    {
        id = entityId;
        kind = "SHADOW";
    }

    bool OnClick(int, int) override { return true; }
    void Draw() override
    {
        if (owner && drawCall)
            (owner->*drawCall)();
    }
    void Update(float) override {}
    int GetLevel() override { return level; }
    int GetSubLevel() override { return 1; }

private:
    DrawCall drawCall;
    Owner* owner;
    int level;
};
