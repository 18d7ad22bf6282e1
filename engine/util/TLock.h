#pragma once
#include <atomic>
#include <mutex>

// A recursive critical section paired with a depth counter. The depth is raised
// before entering and lowered after leaving, so a non-zero value means that some
// thread holds or waits for the lock; containers read it, without locking, to
// skip work while someone is inside them.
class TLock {
public:
    void Enter()
    {
        ++depth;
        mutex.lock();
    }
    void Leave()
    {
        mutex.unlock();
        --depth;
    }
    bool IsLocked() const { return depth.load(std::memory_order_relaxed) != 0; }
    bool IsUnlocked() const { return !IsLocked(); }
    int Depth() const { return depth.load(std::memory_order_relaxed); }

private:
    std::recursive_mutex mutex;
    std::atomic<int> depth{0};
};

// Enters a lock for the lifetime of the guard.
class TLockGuard {
public:
    explicit TLockGuard(TLock& l) : lock(l) { lock.Enter(); }
    ~TLockGuard() { lock.Leave(); }
    TLockGuard(const TLockGuard&) = delete;
    TLockGuard& operator=(const TLockGuard&) = delete;

private:
    TLock& lock;
};

// The frame lock: taken only by the main thread around the frame tick, the
// input entry and the quit path. Recursive, so nested entries never block.
TLock& GlobalLock();
void EnterGlobalLock();
void LeaveGlobalLock();
