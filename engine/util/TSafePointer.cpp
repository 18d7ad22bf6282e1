#include "engine/util/TSafePointer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

void TSafeRegistry::Register(ISafePointer* p)
{
    TLockGuard guard(lock);
    if (std::find(pointers.begin(), pointers.end(), p) == pointers.end())
        pointers.push_back(p);
}

void TSafeRegistry::Unregister(ISafePointer* p)
{
    TLockGuard guard(lock);
    RemoveLocked(p);
}

void TSafeRegistry::RemoveLocked(ISafePointer* p)
{
    auto it = std::find(pointers.begin(), pointers.end(), p);
    if (it == pointers.end()) {
        std::fputs("weak pointer: unregistering a pointer that is not registered\n", stderr);
        std::abort();
    }
    pointers.erase(it);
}

void TSafeRegistry::ReleaseAll()
{
    TLockGuard guard(lock);
    for (ISafePointer* p : pointers)
        p->OnTargetDestroyed();
    pointers.clear();
}

int TSafeRegistry::Count()
{
    TLockGuard guard(lock);
    return static_cast<int>(pointers.size());
}
