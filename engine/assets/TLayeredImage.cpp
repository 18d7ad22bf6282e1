#include "engine/assets/TLayeredImage.h"

#include <algorithm>

#include "engine/assets/TAsset.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TTexture.h"
#include "engine/util/StringUtil.h"

TLayerItem::TLayerItem(const std::string& name_, int index_, int left_, int top_, int right_, int bottom_, bool flag_)
    : name(name_), index(index_), left(left_), top(top_), right(right_), bottom(bottom_), flag(flag_)
{
}

TLayeredImage::TLayeredImage(TAssetMap* owner_) : owner(owner_) {}

TLayeredImage::~TLayeredImage() = default;

namespace {
// Calls `visit` with every BATCH element of the folder's batch.xml.
template <class F>
void ForEachBatch(const std::string& folder, F&& visit)
{
    TXmlNode root;
    LoadXmlNode(folder + "batch.xml", root);
    root.RestartChildren();
    TXmlNode* child = nullptr;
    while (root.NextChild(&child))
        if (child->IsName("BATCH"))
            visit(*child);
}

// Corners held far inside the int range, so that sums and differences of
// corners cannot overflow for damaged numbers.
constexpr SNumberRange kLayerCoordinates{-kMaxLayerCoordinate, kMaxLayerCoordinate};

// The sheet's file in the folder: its name, ".png" when it has no extension.
std::string SheetFile(TXmlNode& batch)
{
    std::string sheet = batch.GetAttribute("name");
    if (sheet.find('.') == std::string::npos)
        sheet += ".png";
    return sheet;
}
} // namespace

void TLayeredImage::Load(const std::string& folder)
{
    ForEachBatch(folder, [&](TXmlNode& batch) { ReadBatch(batch, folder); });
    TXmlNode root;
    LoadXmlNode(folder + "layers.xml", root);
    root.RestartChildren();
    TXmlNode* child = nullptr;
    while (root.NextChild(&child)) {
        if (!child->IsName("LAYER"))
            continue;
        auto read = [&](const char* key) { return ReadWhole("layers", folder, *child, key, kLayerCoordinates); };
        int x = read("x"), y = read("y"), w = read("w"), h = read("h");
        layers.emplace_back(child->GetAttribute("tex"), int(layers.size()), x, y, x + w, y + h, false);
        firstLayer.emplace(layers.back().name, layers.size() - 1);
    }
}

// One sheet: its picture from the owner map and a region per ITEM. The sheet
// size in the file is not registered: packed sheets have their sizes from the
// archive index and loose ones are measured from their own headers, which
// cannot go stale the way a written size can. A sheet of any size is kept as
// it is: the regions are in its pixels.
void TLayeredImage::ReadBatch(TXmlNode& batch, const std::string& folder)
{
    const std::string sheet = SheetFile(batch);
    TSafePointer<TTexture*> texture;
    if (owner)
        texture = owner->GetTexture(folder + sheet, true);
    batch.RestartChildren();
    TXmlNode* item = nullptr;
    while (batch.NextChild(&item)) {
        if (!item->IsName("ITEM"))
            continue;
        std::string id = item->GetAttribute("id");
        // The first definition of an id wins, also across sheets.
        auto [it, added] = regions.try_emplace(id);
        if (!added)
            continue;
        TTextureRegion& region = it->second;
        region.texture = texture;
        auto read = [&](const char* key) { return ReadWhole("sheet", folder + sheet, *item, key, kLayerCoordinates); };
        region.left = read("left");
        region.top = read("top");
        region.right = read("right");
        region.bottom = read("bottom");
        region.name = folder + sheet;
        region.id = id;
    }
}

std::vector<std::string> TLayeredImage::SheetFilesToLoad(const std::vector<std::string>& folders)
{
    std::vector<std::string> files;
    TAssetManager* manager = AssetManager();
    for (const std::string& folder : folders)
        if (manager && !manager->FindLayers(folder))
            ForEachBatch(folder, [&](TXmlNode& batch) {
                files.push_back(TAssetMap::TexturePath(folder + SheetFile(batch)));
            });
    return files;
}

TTextureRegion* TLayeredImage::FindRegion(const std::string& id)
{
    auto it = regions.find(id);
    return it == regions.end() ? nullptr : &it->second;
}

TLayerItem* TLayeredImage::FindLayer(const std::string& name)
{
    const auto found = firstLayer.find(name);
    return found == firstLayer.end() ? nullptr : &layers[found->second];
}

bool TLayeredImage::IsReady()
{
    for (auto& [id, region] : regions) {
        TTexture* t = region.texture.GetRaw();
        if (t && !t->TestFlags(kAssetLoaded | kAssetLoadFailed))
            return false;
    }
    return true;
}

void TLayeredImage::ClearRegions()
{
    regions.clear();
}

void TLayeredImage::DropRegionTextures()
{
    for (auto& [id, region] : regions)
        region.texture = nullptr;
}

SLayerPlacement PlaceOnLayer(TLayeredImage* image, const TLayerItem& item)
{
    SLayerPlacement placement;
    placement.region = image ? image->FindRegion(item.name) : nullptr;
    placement.takeTexture = placement.region && (item.name.empty() || item.name[0] != '_');
    TPoint centre = item.GetCenter();
    placement.position = TVec2(float(centre.x), float(centre.y));
    placement.layerIndex = item.index;
    return placement;
}

TLayeredImage* TAssetManager::GetLayers(const std::string& folder)
{
    if (TLayeredImage* found = FindLayers(folder))
        return found;
    auto image = std::make_shared<TLayeredImage>(sharedMap.get());
    image->Load(folder);
    layerCache[folder] = image;
    return image.get();
}
