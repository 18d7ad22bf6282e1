#pragma once
#include <cstdint>

// Listener interface: models, play lists and controllers take it as a second
// base and hand themselves out to whatever must notify them.
class ICallBack {
public:
    virtual ~ICallBack() = default;
    // As a rule the argument is the sender; the description tree's child hook
    // passes 1 or 0 (see CallBackFlag).
    virtual void OnEvent(void* sender) = 0;
};

// The sender word of a flag event (1 or 0) and its reading on the listener's side.
inline void* CallBackFlag(bool on) { return reinterpret_cast<void*>(static_cast<intptr_t>(on ? 1 : 0)); }
inline bool CallBackFlagValue(void* sender) { return reinterpret_cast<intptr_t>(sender) != 0; }
