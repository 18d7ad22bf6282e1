/*
 * Keeps the list of weak pointers to one target under a lock, so that the target's death can null
 * them. Each pointer stores its own slot, and removal swaps in a null instead of shifting the
 * list.
 */
#include "engine/util/TSafePointer.h"

#include <cstdio>
#include <cstdlib>

void TSafeRegistry::Register(ISafePointer* p)
{
    TLockGuard guard(lock);
    // A slot number may be stale or still 0, so it counts only if the list agrees.
    if (p->registrySlot < pointers.size() && pointers[p->registrySlot] == p)
        return;
    p->registrySlot = pointers.size();
    pointers.push_back(p);
}

void TSafeRegistry::Unregister(ISafePointer* p)
{
    TLockGuard guard(lock);
    RemoveLocked(p);
}

void TSafeRegistry::RemoveLocked(ISafePointer* p)
{
    if (p->registrySlot >= pointers.size() || pointers[p->registrySlot] != p) {
        std::fputs("weak pointer: unregistering a pointer that is not registered\n", stderr);
        std::abort();
    }
    pointers[p->registrySlot] = nullptr;
    ++emptySlots;
    if (emptySlots == pointers.size()) {
        pointers.clear();
        emptySlots = 0;
    } else if (emptySlots * 2 > pointers.size()) {
        CloseUpLocked();
    }
}

void TSafeRegistry::CloseUpLocked()
{
    size_t kept = 0;
    // Writing while reading works because kept never passes the slot being read.
    for (ISafePointer* p : pointers) {
        if (!p)
            continue;
        p->registrySlot = kept;
        pointers[kept++] = p;
    }
    pointers.resize(kept);
    emptySlots = 0;
}

void TSafeRegistry::ReleaseAll()
{
    TLockGuard guard(lock);
    for (ISafePointer* p : pointers)
        if (p)
            p->OnTargetDestroyed();
    pointers.clear();
    emptySlots = 0;
}

int TSafeRegistry::Count()
{
    TLockGuard guard(lock);
    return static_cast<int>(pointers.size() - emptySlots);
}
