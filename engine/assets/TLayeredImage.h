#pragma once
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/TTextureRef.h"
#include "engine/util/TMath.h"

class TAssetMap;
class TXmlNode;

// The largest layer coordinate or size read from "layers.xml" (either sign).
constexpr int kMaxLayerCoordinate = 1 << 24;

// One placed layer of a layered picture ("LAYER" of "layers.xml").
struct TLayerItem {
    TLayerItem() = default;
    TLayerItem(const std::string& name, int index, int left, int top, int right, int bottom, bool flag = false);

    TRect GetRect() const { return {left, top, right, bottom}; }
    // The centre a model placed on the layer takes, in integer arithmetic.
    TPoint GetCenter() const { return {(right - left) / 2 + left, (bottom - top) / 2 + top}; }

    std::string name;   // the region id ("tex")
    int index = 0;      // position among the LAYER elements, from 0: the model's drawing layer
    int left = 0, top = 0, right = 0, bottom = 0;   // canvas rectangle
    bool flag = false;
};

// The picture of a sheet folder: its layers in file order and the regions of
// its sheets by id. Owned by the asset manager's layer cache (GetLayers).
class TLayeredImage {
public:
    explicit TLayeredImage(TAssetMap* owner = nullptr);
    ~TLayeredImage();
    TLayeredImage(const TLayeredImage&) = delete;
    TLayeredImage& operator=(const TLayeredImage&) = delete;

    // Reads folder + "batch.xml" and folder + "layers.xml" (the folder name
    // ends with '/'); the sheets come from the owner map. A missing file
    // leaves the image without regions or without layers.
    void Load(const std::string& folder);
    // The picture files of the sheets Load would take for those folders that
    // the asset manager's layer cache does not hold yet, named as the owner
    // map names their textures.
    static std::vector<std::string> SheetFilesToLoad(const std::vector<std::string>& folders);
    // Exact id, or null.
    TTextureRegion* FindRegion(const std::string& id);
    // The first layer of that name in file order, or null.
    TLayerItem* FindLayer(const std::string& name);
    // True when every region's sheet has loaded or has failed to.
    bool IsReady();
    void ClearRegions();
    // Every region forgets its sheet.
    void DropRegionTextures();

    const std::vector<TLayerItem>& GetLayers() const { return layers; }
    const std::map<std::string, TTextureRegion>& GetRegions() const { return regions; }

    TAssetMap* owner = nullptr;

private:
    void ReadBatch(TXmlNode& batch, const std::string& folder);

    std::vector<TLayerItem> layers;
    // The position in layers of the first layer of each name: a view finds
    // the layer of every piece it builds.
    std::unordered_map<std::string, size_t> firstLayer;
    // Nodes of a map stay put, which the weak pointers inside the regions need.
    std::map<std::string, TTextureRegion> regions;
};

// What placing a sprite model on a layer gives it: the region of the layer's
// name (null when the image has none), whether the model takes that region's
// sheet (not for names beginning with '_', which keep the model's own texture
// and take only the rectangle), the centre of the layer and its index.
struct SLayerPlacement {
    const TTextureRegion* region = nullptr;
    bool takeTexture = false;
    TVec2 position;
    int layerIndex = 0;
};
SLayerPlacement PlaceOnLayer(TLayeredImage* image, const TLayerItem& item);
