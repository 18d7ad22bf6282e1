#include "engine/assets/TAssetManager.h"

#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/assets/AssetPath.h"
#include "engine/assets/TAssetMap.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/audio/IAudioDevice.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/util/Time.h"

namespace {

// The named global: set first thing by the constructor, so that maps created
// during construction find the manager.
TAssetManager* gAssetManager = nullptr;

bool FileExistsForReading(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f)
        std::fclose(f);
    return f != nullptr;
}

std::string ForwardSlashes(std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

// The description loader's door to the packed descriptions.
const void* PackedXmlImage(const std::string& name, uint32_t& size)
{
    return gAssetManager ? gAssetManager->GetXmlData(name, size) : nullptr;
}

// Decoded pictures (4 MB for a 1024 × 1024 sheet) are made and freed in
// bursts whenever the player moves. Left to the allocator's defaults they
// would each be a fresh mapping, and the page faults of touching it again
// cost more than decoding the picture: they stay in the heap instead, and
// the heap keeps up to kKeptHeapBytes of freed memory for the next view.
void KeepPictureBuffersInHeap()
{
#if defined(__GLIBC__)
    constexpr int kLargestHeapBlock = 32 << 20;
    constexpr int kKeptHeapBytes = 128 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes);
#endif
}
} // namespace

TAssetManager* AssetManager() { return gAssetManager; }

TAssetManager* CreateAssetManager()
{
    auto* manager = new TAssetManager();
    manager->blankMap = std::make_unique<TAssetMap>();
    manager->sharedMap = std::make_unique<TAssetMap>();
    manager->defaultLayers = std::make_unique<TLayeredImage>(manager->sharedMap.get());
    return manager;
}

void DestroyAssetManager() { delete gAssetManager; }

TAssetManager::TAssetManager()
{
    gAssetManager = this;
    KeepPictureBuffersInHeap();
    if (IAudioDevice* audio = AudioDevice()) {
        if (!audio->Start(44100))
            LogError("assets: no audio device; running silent");
    }
    archives.Open();
    SetXmlAssetPathHook(&ResolveAssetPath);
    SetXmlImageSource(&PackedXmlImage);
    LoadIndex();
}

TAssetManager::~TAssetManager()
{
    ReleaseAll();
    if (IAudioDevice* audio = AudioDevice())
        audio->Free();
    if (gAssetManager == this) {
        SetXmlImageSource(nullptr);
        SetXmlAssetPathHook(nullptr);
        gAssetManager = nullptr;
    }
}

void TAssetManager::ReleaseAll()
{
    layerCache.clear();
    defaultLayers.reset();
    textureCache.clear();
    imageSizes.clear();
    sharedMap.reset();
    blankMap.reset();
    // Maps of scenes and players are owned by them and normally gone by now;
    // any left only lose their assets here, so their owners can still delete them.
    std::set<TAssetMap*> left = maps;
    for (TAssetMap* map : left)
        map->Clear();
    Update(0);
    released = true;
}

void TAssetManager::Update(float dt)
{
    clockMs = GetTimeMs();
    updating = true;
    // A map may delete an asset that owns another map; walk a copy.
    std::set<TAssetMap*> current = maps;
    for (TAssetMap* map : current)
        if (maps.count(map))
            map->Update(dt);
    updating = false;
}

int32_t TAssetManager::UpdateClockMs() const { return updating ? clockMs : GetTimeMs(); }

int32_t AssetClockMs()
{
    const TAssetManager* manager = AssetManager();
    return manager ? manager->UpdateClockMs() : GetTimeMs();
}

void TAssetManager::Pause()
{
    if (inactive)
        return;
    inactive = true;
    if (IAudioDevice* audio = AudioDevice())
        audio->Pause();
}

void TAssetManager::Resume()
{
    if (!inactive)
        return;
    inactive = false;
    if (IAudioDevice* audio = AudioDevice())
        audio->Resume();
}

void TAssetManager::OnLostDevice()
{
    TLockGuard guard(deviceLock);
    if (blankMap)
        blankMap->Clear();
    for (TAssetMap* map : maps)
        if (map != blankMap.get())
            map->UnloadTextures();
}

void TAssetManager::OnResetDevice()
{
    for (TAssetMap* map : maps)
        map->ReloadTextures();
}

TLayeredImage* TAssetManager::FindLayers(const std::string& folder)
{
    auto it = layerCache.find(folder);
    return it == layerCache.end() ? nullptr : it->second.get();
}

void TAssetManager::SetImageSize(const std::string& name, TVec2 size)
{
    imageSizes.try_emplace(ForwardSlashes(name), size);
}

TVec2 TAssetManager::LookupImageSize(const std::string& name) const
{
    auto it = imageSizes.find(ForwardSlashes(name));
    return it == imageSizes.end() ? TVec2() : it->second;
}

TVec2 TAssetManager::GetImageSize(const std::string& name)
{
    std::string key = ForwardSlashes(name);
    auto it = imageSizes.find(key);
    if (it != imageSizes.end())
        return it->second;
    TSizeReader reader = pngSizeReader;
    std::FILE* f = std::fopen(ResolveAssetPath(key).c_str(), "rb");
    if (!f && key.size() >= 3) {
        key.replace(key.size() - 3, 3, "jpg");
        reader = jpegSizeReader;
        f = std::fopen(ResolveAssetPath(key).c_str(), "rb");
    }
    if (!f)
        return TVec2();
    TVec2 size = reader ? reader(f) : TVec2();
    std::fclose(f);
    imageSizes.try_emplace(key, size);
    return size;
}

void TAssetManager::LoadIndex()
{
    // Both files are optional: without the packed index the game reads loose
    // files, without "overlay.xml" no picture prefers its loose file. Absent,
    // they are passed over without a word.
    TXmlNode index;
    if (FileExistsForReading(ResolveAssetPath("assets/global.xmla")))
        LoadXmlNode("global.xmla", index);
    archives.ReadIndex(index, [this](const std::string& name, float w, float h) { SetImageSize(name, TVec2(w, h)); });
    TXmlNode overlay;
    if (archives.HasXmlArchive() || FileExistsForReading(ResolveAssetPath("assets/overlay.xml")))
        LoadXmlNode("overlay.xml", overlay);
    TXmlNode* texture = nullptr;
    while (overlay.NextChild(&texture))
        if (texture->IsName("TEXTURE"))
            overlayNames.insert(texture->GetAttribute("name"));
}

const uint8_t* TAssetManager::GetXmlData(const std::string& name, uint32_t& size)
{
    if (archives.HasXmlArchive())
        return archives.XmlData(name, size);
    auto it = looseXml.find(name);
    if (it == looseXml.end()) {
        TXmlNode image;
        std::string path = ResolveAssetPath("assets/" + name);
        // A missing description is an empty tree, as the loader promises; say so once.
        if (!FileExistsForReading(path))
            LogErrorOnce("assets: description not found: %s", path.c_str());
        ConvertXmlFile(path, image);
        it = looseXml.emplace(name, image.GetImage()).first;
    }
    size = static_cast<uint32_t>(it->second.size());
    return it->second.data();
}

const uint8_t* TAssetManager::GetDynData(const std::string& name, uint32_t& size)
{
    std::string key = ToIndexKey(name);
    if (archives.HasDynArchive())
        return archives.DynData(key, size);
    auto it = looseDyn.find(key);
    if (it == looseDyn.end()) {
        std::vector<uint8_t> file;
        if (!ReadWholeFile(ResolveAssetPath(key), file))
            return nullptr;
        // A loose dynamic-object file is a u32 byte count and then the bytes.
        uint32_t count = 0;
        if (file.size() >= 4)
            std::memcpy(&count, file.data(), 4);
        if (file.size() < 4 || count > file.size() - 4) {
            LogError("assets: damaged dynamic-object file %s", key.c_str());
            return nullptr;
        }
        it = looseDyn.emplace(key, std::vector<uint8_t>(file.begin() + 4, file.begin() + 4 + count)).first;
    }
    size = static_cast<uint32_t>(it->second.size());
    return it->second.data();
}

std::unique_ptr<uint8_t[]> TAssetManager::ReadPackedFile(const std::string& name, uint32_t& size)
{
    return archives.ReadPicture(ToIndexKey(name), size);
}

void TAssetManager::AddMap(TAssetMap* map) { maps.insert(map); }

size_t TAssetManager::LooseCacheBytes() const
{
    size_t bytes = 0;
    for (const auto* cache : {&looseXml, &looseDyn})
        for (const auto& [name, data] : *cache)
            bytes += data.capacity() + name.capacity();
    return bytes;
}

void TAssetManager::RemoveMap(TAssetMap* map) { maps.erase(map); }
