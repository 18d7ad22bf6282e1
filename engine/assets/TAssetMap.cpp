/*
 * Keeps assets by path, so that requests for the same path share one object. Acquire looks the
 * path up with Find, and otherwise has the creator build the asset and passes it to Add, all under
 * one hold of the map's lock; Find and Add take that lock again, so it must allow re-entry by its
 * holder. An asset flagged unreferenced is deleted by the next Update that runs, unless a Find
 * clears the flag first.
 */
#include "engine/assets/TAssetMap.h"

#include "engine/assets/TAssetManager.h"

TAssetMap::TAssetMap()
{
    if (TAssetManager* manager = AssetManager())
        manager->AddMap(this);
}

TAssetMap::~TAssetMap()
{
    TAssetManager* manager = AssetManager();
    // Lock order: the manager's map lock before a map's own lock.
    if (manager)
        manager->GetMapLock().Enter();
    DeleteAll();
    if (manager) {
        manager->GetMapLock().Leave();
        manager->RemoveMap(this);
    }
    registry.ReleaseAll();
}

std::string TAssetMap::AssetPath(const std::string& name, const char* defaultExtension)
{
    std::string path = "assets/" + name;
    // With ".png" as the default, "ui\button" becomes "assets/ui/button.png", while "click.wav"
    // keeps its own extension.
    if (name.find('.') == std::string::npos)
        path += defaultExtension;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

TAsset* TAssetMap::Add(std::unique_ptr<TAsset> asset)
{
    TLockGuard guard(lock);
    // The new slot is empty and takes the asset only when the name was absent; a duplicate stays
    // in the parameter and is deleted as Add returns.
    auto [it, inserted] = assets.try_emplace(asset->GetName());
    if (inserted) {
        it->second = std::move(asset);
        it->second->owner = this;
    }
    return it->second.get();
}

std::unique_ptr<TAsset> TAssetMap::Remove(const std::string& path)
{
    TLockGuard guard(lock);
    auto it = assets.find(path);
    if (it == assets.end())
        return nullptr;
    std::unique_ptr<TAsset> asset = std::move(it->second);
    assets.erase(it);
    asset->owner = nullptr;
    return asset;
}

TAsset* TAssetMap::Find(const std::string& path)
{
    TLockGuard guard(lock);
    auto it = assets.find(path);
    if (it == assets.end())
        return nullptr;
    it->second->ClearFlags(kAssetUnreferenced);
    return it->second.get();
}

TAsset* TAssetMap::Acquire(const std::string& path, const TCreator& create)
{
    TLockGuard guard(lock);
    if (TAsset* found = Find(path))
        return found;
    std::unique_ptr<TAsset> made = create(path);
    if (!made)
        return nullptr;
    // Add keys by the asset's own name, so without this a later Find for the path could miss the
    // asset.
    made->SetName(path);
    return Add(std::move(made));
}

void TAssetMap::Update(float dt)
{
    if (lock.IsLocked())
        return;
    // Walked without the lock: only the main thread changes the map, and the
    // walk steps past an entry before deleting it.
    for (auto it = assets.begin(); it != assets.end();) {
        TAsset* asset = it->second.get();
        asset->Update(dt);
        auto current = it++;
        // Dropping the pointer that Remove returns deletes the asset; erasing a map node leaves
        // the advanced iterator valid.
        if (asset->TestFlags(kAssetUnreferenced))
            Remove(current->first);
    }
}

void TAssetMap::ReloadTextures()
{
    TLockGuard guard(lock);
    for (auto& [path, asset] : assets)
        if (asset->IsDeviceAsset())
            asset->Load();
}

void TAssetMap::UnloadTextures()
{
    TLockGuard guard(lock);
    for (auto& [path, asset] : assets)
        if (asset->IsDeviceAsset())
            asset->Unload();
}

void TAssetMap::Clear()
{
    TLockGuard guard(lock);
    DeleteAll();
}

void TAssetMap::DeleteAll()
{
    TLockGuard guard(lock);
    while (!assets.empty()) {
        auto it = assets.begin();
        // The entry leaves the map before its asset is destroyed at the end of the pass, and
        // starting again from begin() keeps no iterator across that destruction.
        std::unique_ptr<TAsset> asset = std::move(it->second);
        assets.erase(it);
        asset->owner = nullptr;
    }
}

int TAssetMap::Count()
{
    TLockGuard guard(lock);
    return static_cast<int>(assets.size());
}

void TAssetMap::ForEach(const std::function<void(TAsset&)>& visit)
{
    TLockGuard guard(lock);
    for (const auto& [path, asset] : assets)
        visit(*asset);
}
