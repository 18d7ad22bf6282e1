#pragma once
#include <cstddef>
#include <type_traits>
#include <vector>

#include "engine/util/TClassId.h"
#include "engine/util/TLock.h"

struct TRect;

// The tag and target of the weak pointer dereferenced last on this thread.
// Texture size queries read them: a texture reached through a pointer whose tag
// names a sub-rectangle reports that rectangle's size.
inline thread_local const TRect* ActiveTextureRegion = nullptr;
inline thread_local const void* ActiveRegionTexture = nullptr;

// A weak reference that its target's registry can null.
class ISafePointer {
    QM_ROOT_CLASS(ISafePointer)
public:
    virtual ~ISafePointer() = default;
    // Called by the target's registry, under its lock, when the target dies.
    virtual void OnTargetDestroyed() = 0;

protected:
    ISafePointer() = default;
    // A copy is not registered where its source is: its slot is its own.
    ISafePointer(const ISafePointer&) {}
    ISafePointer& operator=(const ISafePointer&) { return *this; }

private:
    friend class TSafeRegistry;
    // Where the pointer stands in the list of the registry it is registered
    // with; read and written only under that registry's lock. A registry
    // trusts it only when its list holds this pointer at that place.
    size_t registrySlot = 0;
};

// The registry a target embeds: every weak pointer to the target, each once, in
// registration order. The target calls ReleaseAll as it dies (assets do it first
// thing), which nulls every registered pointer. Registering and removing take
// constant time however many pointers a target has (a picture shared by
// thousands of sprites): each pointer knows its slot, and a removed pointer
// leaves an empty slot that the list closes up once half of it is empty.
class TSafeRegistry {
public:
    TSafeRegistry() = default;
    TSafeRegistry(const TSafeRegistry&) = delete;
    TSafeRegistry& operator=(const TSafeRegistry&) = delete;
    virtual ~TSafeRegistry() { ReleaseAll(); }

    void Register(ISafePointer* p);
    // Removing a pointer that is not registered is a programming error and stops the program.
    virtual void Unregister(ISafePointer* p);
    void ReleaseAll();

    int Count();
    TSafeRegistry& GetSafeRegistry() { return *this; }

protected:
    // Removes p under the lock already held; stops the program when p is absent.
    void RemoveLocked(ISafePointer* p);

    TLock lock;
    // The registered pointers in registration order, with null in the slots of
    // removed ones; empty whenever no pointer is registered.
    std::vector<ISafePointer*> pointers;

private:
    // Drops the empty slots, keeping the order, and renumbers the rest.
    void CloseUpLocked();

    size_t emptySlots = 0;
};

// The registry of targets of type T (a pointer type); a target may derive from
// it or embed it and answer GetSafeRegistry.
template <class T>
class TSafePointerInterface : public TSafeRegistry {};

// Weak pointer to a target of pointer type T. The target class answers
// GetSafeRegistry() with the registry it embeds.
template <class T>
class TSafePointer : public ISafePointer {
    static_assert(std::is_pointer_v<T>, "TSafePointer takes a pointer type");
    QM_CLASS(TSafePointer, ISafePointer)
public:
    TSafePointer() = default;
    TSafePointer(T p) : target(p) { Bind(); }
    TSafePointer(const TSafePointer& other) : ISafePointer(), tag(other.tag), target(other.target) { Bind(); }
    ~TSafePointer() override { Unbind(); }

    TSafePointer& operator=(T p)
    {
        if (p != target) {
            Unbind();
            target = p;
            Bind();
        }
        tag = nullptr;
        return *this;
    }

    TSafePointer& operator=(const TSafePointer& other)
    {
        T source = other.target;
        const TRect* sourceTag = other.tag;
        if (source != target) {
            Unbind();
            target = source;
            Bind();
        }
        tag = sourceTag;
        return *this;
    }

    void OnTargetDestroyed() override { target = nullptr; }

    bool IsValid() const { return target != nullptr; }
    explicit operator bool() const { return IsValid(); }

    // The target, recording this pointer's tag and target for texture size queries.
    T Get() const
    {
        ActiveTextureRegion = tag;
        ActiveRegionTexture = target;
        return target;
    }
    T operator->() const { return Get(); }
    // The target without recording it.
    T GetRaw() const { return target; }

    bool operator==(T p) const { return target == p; }

    // For textures: the rectangle {left, top, right, bottom} that restricts the
    // target to a sub-rectangle, or null for the whole; meaningful only while the
    // target is set.
    const TRect* tag = nullptr;

private:
    void Bind()
    {
        if (target)
            target->GetSafeRegistry().Register(this);
    }
    void Unbind()
    {
        if (target)
            target->GetSafeRegistry().Unregister(this);
    }

    T target = nullptr;
};
