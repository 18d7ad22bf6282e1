#pragma once
#include <atomic>
#include <string>

#include "engine/util/TClassId.h"
#include "engine/util/TLock.h"
#include "engine/util/TSafePointer.h"

class TAsset;
class TAssetMap;

// Bits of TAsset's flag word; each set, clear and test is one atomic step.
enum EAssetFlag : int {
    kAssetLoaded = 0x01,       // the device resource exists
    kAssetKeepFilter = 0x02,   // a texture keeps the current filter mode
    kAssetIdle = 0x04,         // not used for a while (each kind says how long)
    kAssetAnimated = 0x08,     // an animated picture
    kAssetLocked = 0x10,       // a texture's pixels are locked for writing
    kAssetThreaded = 0x20,     // loaded by the loader thread (never set)
    kAssetLoadFailed = 0x40,   // loading failed
    kAssetUnreferenced = 0x80, // no weak pointer left: the owning map deletes it at its next update
};

// The weak-pointer registry embedded in every asset. Besides nulling the
// pointers when the asset dies, it tells the asset when its last pointer has
// gone, which drives the map's deferred deletion.
class TSafeAssetInterface : public TSafePointerInterface<TAsset*> {
public:
    explicit TSafeAssetInterface(TAsset& owner) : asset(owner) {}
    void Unregister(ISafePointer* p) override;

private:
    TAsset& asset;
};

// A named, loadable resource shared by everyone who asks a map for the same
// name. Owned by its TAssetMap; textures and sounds derive from it and fill in
// the hooks below.
class TAsset {
    QM_ROOT_CLASS(TAsset)
public:
    TAsset();
    // Nulls every weak pointer to the asset first. A kind unloads its resource
    // in its own destructor, which runs before this one.
    virtual ~TAsset();
    TAsset(const TAsset&) = delete;
    TAsset& operator=(const TAsset&) = delete;

    // Called once per frame by the owning map.
    virtual void Update(float dt);
    // Remembers the path and prepares the asset; true on success.
    virtual bool Open(const std::string& path) = 0;
    // Creates the device resource.
    virtual void Load() = 0;
    // Releases the device resource.
    virtual void Unload() = 0;
    // True for assets that hold a GPU resource (textures): they are unloaded
    // when the device is lost and loaded again after its reset.
    virtual bool IsDeviceAsset() const { return false; }

    void SetFlags(int bits);
    void ClearFlags(int bits);
    // True when any of the bits is set.
    bool TestFlags(int bits);

    std::string GetName() const { return name; }
    void SetName(const std::string& n) { name = n; }

    TSafeAssetInterface& GetSafeRegistry() { return registry; }

    TSafePointer<TAssetMap*> owner;
    int lastUse = 0; // clock milliseconds of the last use; stamped by the texture kind

protected:
    std::string name;

private:
    // Atomic rather than behind a lock: every drawn sprite tests its texture's flags.
    std::atomic<int> flags{0};
    TSafeAssetInterface registry;
};
