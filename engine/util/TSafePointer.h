#pragma once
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
};

// The registry a target embeds: every weak pointer to the target, each once, in
// registration order. The target calls ReleaseAll as it dies (assets do it first
// thing), which nulls every registered pointer.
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
    std::vector<ISafePointer*> pointers;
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
    TSafePointer(const TSafePointer& other) : tag(other.tag), target(other.target) { Bind(); }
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
