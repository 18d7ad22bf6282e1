/*
 * Builds the shared lock on first use; both wrappers reach it.
 */
#include "engine/util/TLock.h"

TLock& GlobalLock()
{
    static TLock lock;
    return lock;
}

void EnterGlobalLock() { GlobalLock().Enter(); }

void LeaveGlobalLock() { GlobalLock().Leave(); }
