#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/assets/TAsset.h"
#include "engine/util/TLock.h"
#include "engine/util/TSafePointer.h"

class TTexture;
class TSoundInstance;

// Name-keyed assets shared by everyone who asks this map: creates and loads an
// asset on first request, hands out weak pointers to it, updates its assets
// every frame and deletes an asset at the first update after its last weak
// pointer went. The asset manager owns two maps; scenes and the music player
// make their own so that their assets go with them.
class TAssetMap {
public:
    // Makes the asset of a path that the map does not hold yet: created,
    // opened and ready to hand out (loaded, or padded, as the kind needs); null
    // on failure. The map adds the result under the path.
    using TCreator = std::function<std::unique_ptr<TAsset>(const std::string& path)>;

    // Adds itself to the asset manager's set of maps when a manager exists.
    TAssetMap();
    // Deletes every asset, then leaves the manager's set; weak pointers to the
    // map become null.
    ~TAssetMap();
    TAssetMap(const TAssetMap&) = delete;
    TAssetMap& operator=(const TAssetMap&) = delete;

    // Name to path: a name without '.' gets the default extension; the path is
    // "assets/" + name with every backslash turned into '/'. It is the asset's
    // key in the map and the name given to Open.
    static std::string AssetPath(const std::string& name, const char* defaultExtension);
    static std::string TexturePath(const std::string& name) { return AssetPath(name, ".png"); }
    static std::string SoundPath(const std::string& name) { return AssetPath(name, ".ogg"); }

    // Takes ownership. An asset whose name is present already is deleted and
    // the present entry stays; the result is the asset kept under the name.
    TAsset* Add(std::unique_ptr<TAsset> asset);
    // Takes the asset out of the map and gives it back to the caller.
    std::unique_ptr<TAsset> Remove(const std::string& path);
    // The asset under the path, or null; a found asset is in use again, so
    // its unreferenced flag is cleared.
    TAsset* Find(const std::string& path);
    // Find, else create through the kind's creator and Add. Null when the
    // creator fails. Holds the map's lock for the whole request.
    TAsset* Acquire(const std::string& path, const TCreator& create);

    // Once per frame (from the asset manager): updates every asset and deletes
    // those left unreferenced. Skipped for the frame while the lock is busy.
    void Update(float dt);

    // Around device loss: load or unload every device asset (textures).
    void ReloadTextures();
    void UnloadTextures();
    // Removes and deletes every asset.
    void Clear();

    // Implemented by the texture kind (engine/render): the texture of a name,
    // sharing one per path; empty on failure. A picture whose sides are not
    // powers of two lies in the corner of a padded texture, unless it is a
    // sheet (ownSize): its regions address its own pixels, so the padding
    // would only hold memory, and it keeps its size.
    TSafePointer<TTexture*> GetTexture(const std::string& name, bool ownSize = false);
    // Implemented by the sound kind (engine/audio): a new play instance of the
    // sound of a name, owned by the caller; null on failure.
    TSoundInstance* GetSound(const std::string& name);

    int Count();
    // Every asset of the map in name order, under the map's lock (reports).
    void ForEach(const std::function<void(TAsset&)>& visit);
    TLock& GetLock() { return lock; }
    TSafePointerInterface<TAssetMap*>& GetSafeRegistry() { return registry; }

private:
    void DeleteAll();

    std::map<std::string, std::unique_ptr<TAsset>> assets;
    TLock lock;
    TSafePointerInterface<TAssetMap*> registry;
};
