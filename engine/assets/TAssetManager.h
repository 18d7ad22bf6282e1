#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/TPackedArchives.h"
#include "engine/util/TLock.h"
#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"

class TAsset;
class TAssetMap;
class TLayeredImage;
class TTexture;

// The engine's one door to game data (global AssetManager()): opens the audio
// device, reads the packed archives and their index, serves the bytes of
// packed descriptions, dynamic objects and pictures (falling back to loose
// files under "assets/"), keeps picture sizes, owns the shared and blank
// texture maps, updates every asset map once per frame and survives device
// loss. Created once at engine start; ReleaseAll empties it at shutdown.
class TAssetManager {
public:
    // Reads an image file header: the picture's size, or (0, 0). The texture
    // kind provides the PNG and JPEG readers.
    using TSizeReader = TVec2 (*)(std::FILE* file);

    TAssetManager();
    ~TAssetManager();
    TAssetManager(const TAssetManager&) = delete;
    TAssetManager& operator=(const TAssetManager&) = delete;

    // Shutdown: deletes layered images and blank textures, clears every asset
    // map, deletes the manager's own maps and runs one last update.
    void ReleaseAll();
    bool IsReleased() const { return released; }

    // Once per frame: stamps the clock and updates every asset map.
    void Update(float dt);
    // Application deactivated / activated again: audio pauses and resumes.
    void Pause();
    void Resume();
    bool IsInactive() const { return inactive; }
    int GetClockMs() const { return clockMs; }
    // The clock an asset's update reads: while the manager updates its maps,
    // the time it stamped when that update began (one clock read for every
    // asset of every map); otherwise the clock itself.
    int32_t UpdateClockMs() const;

    // Device loss: blank textures (render targets among them) are deleted and
    // every other texture unloaded; after the reset every texture loads again.
    void OnLostDevice();
    void OnResetDevice();

    // Implemented by the texture kind (engine/render): a blank texture of the
    // given kind (0 managed, 1 render target, 2 dynamic), shared through
    // textureCache when named; empty when a side is 0.
    TSafePointer<TTexture*> CreateTexture(int width, int height, int kind, const std::string& name);
    // Implemented by the sprite-sheet kind (engine/assets): the cached layered
    // image of a folder, loading it on first request. Never null.
    TLayeredImage* GetLayers(const std::string& folder);
    // The cached layered image of a folder, or null, without loading.
    TLayeredImage* FindLayers(const std::string& folder);
    // The default layered image: the picture of animators that name no folder
    // of their own (the faders'), so that their models may name sheet regions
    // loaded into it. Made empty over the shared map; null before CreateAssetManager.
    TLayeredImage* DefaultLayers() const { return defaultLayers.get(); }

    bool IsOverlayTexture(const std::string& name) const { return overlayNames.count(name) != 0; }
    // Names use '/'; a name keeps the first size stored for it.
    void SetImageSize(const std::string& name, TVec2 size);
    // The stored size, else measured from the file header (trying the "jpg"
    // form of the name when the file is missing) and stored; (0, 0) when
    // neither file can be read.
    TVec2 GetImageSize(const std::string& name);
    TVec2 LookupImageSize(const std::string& name) const;

    // The element image of a description (the name as the description loader
    // gives it, with backslashes), valid for the life of the manager, or null.
    // Without the description archive, the loose ".xml" file converted once
    // (a missing one gives an empty root "file").
    const uint8_t* GetXmlData(const std::string& name, uint32_t& size);
    // The bytes of a dynamic-object file, valid for the life of the manager, or null.
    const uint8_t* GetDynData(const std::string& name, uint32_t& size);
    // A new copy of a packed picture, or null when the archives do not hold it.
    std::unique_ptr<uint8_t[]> ReadPackedFile(const std::string& name, uint32_t& size);

    // Reads the index "global.xmla" and "overlay.xml" (part of construction).
    void LoadIndex();

    // Maps add and remove themselves.
    void AddMap(TAssetMap* map);
    void RemoveMap(TAssetMap* map);
    // Every live map (reports walk their assets).
    const std::set<TAssetMap*>& GetMaps() const { return maps; }
    // Bytes kept for descriptions and dynamic objects: the archives read whole,
    // and the loose files converted once.
    size_t ArchiveBytes() const { return archives.ArchiveBytes(); }
    size_t LooseCacheBytes() const;
    TLock& GetMapLock() { return mapLock; }
    TLock& GetDeviceLock() { return deviceLock; }
    TPackedArchives& Archives() { return archives; }

    // The shared map: texture references, layered images and most requests of
    // the game. The blank map holds every texture made by CreateTexture.
    std::unique_ptr<TAssetMap> blankMap;
    std::unique_ptr<TAssetMap> sharedMap;
    // Named blank textures (CreateTexture).
    std::map<std::string, TSafePointer<TAsset*>> textureCache;
    // Layered images by folder (owned).
    std::map<std::string, std::shared_ptr<TLayeredImage>> layerCache;
    std::unique_ptr<TLayeredImage> defaultLayers;
    // Header readers for GetImageSize, set by the texture kind.
    TSizeReader pngSizeReader = nullptr;
    TSizeReader jpegSizeReader = nullptr;

private:
    std::set<TAssetMap*> maps;
    TLock mapLock;
    TLock deviceLock;
    int clockMs = 0;
    bool updating = false;
    bool inactive = false;
    bool released = false;
    TPackedArchives archives;
    std::set<std::string> overlayNames;
    // Descriptions and dynamic-object files read from loose files, kept for the life of the manager.
    std::map<std::string, std::vector<uint8_t>> looseXml;
    std::map<std::string, std::vector<uint8_t>> looseDyn;
    std::map<std::string, TVec2> imageSizes;
};

// The asset manager, or null before CreateAssetManager.
TAssetManager* AssetManager();
// The clock for an asset's own time keeping: the asset manager's update clock
// (TAssetManager::UpdateClockMs), or the clock itself without a manager.
int32_t AssetClockMs();
// Start-up: creates the manager, opens the audio device and the archives and
// creates the blank and shared maps.
TAssetManager* CreateAssetManager();
// Deletes the manager (tests; the game keeps it to the end of the process).
void DestroyAssetManager();
