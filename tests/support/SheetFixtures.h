#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/SheetPacker.h"

// Sheet-folder fixtures: pictures and layer boxes packed the way the demo data
// are ("batch.xml", "layers.xml" and the sheets).

// A w × h picture whose pixel (px, py) is colour(px, py) as 0xAARRGGBB; placed
// as a layer with its top-left corner at (x, y) unless it is a region only.
template <class F>
SSheetInput SheetPicture(const std::string& name, int w, int h, F colour, int x = 0, int y = 0, bool layer = true)
{
    SSheetInput in;
    in.name = name;
    in.width = w;
    in.height = h;
    in.hasLayer = layer;
    in.x = x;
    in.y = y;
    in.rgba.reserve(static_cast<size_t>(w) * h * 4);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            const uint32_t c = colour(px, py);
            in.rgba.insert(in.rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)});
        }
    return in;
}

// A picture of one colour.
inline SSheetInput SolidPicture(const std::string& name, int w, int h, uint32_t argb, int x = 0, int y = 0,
                                bool layer = true)
{
    return SheetPicture(name, w, h, [argb](int, int) { return argb; }, x, y, layer);
}

// A layer box with no picture (text layers, markers, buttons drawn from another sheet).
inline SSheetInput LayerBox(const std::string& name, int x, int y, int w, int h)
{
    SSheetInput in;
    in.name = name;
    in.width = w;
    in.height = h;
    in.hasLayer = true;
    in.x = x;
    in.y = y;
    return in;
}

// Packs the inputs into root/assets/folder; false when packing or writing failed.
inline bool WriteSheetFixture(const std::filesystem::path& root, const std::string& folder,
                              const std::vector<SSheetInput>& inputs)
{
    SSheetPack pack;
    return PackSheets(inputs, SSheetPackOptions(), pack) && WriteSheetFolder(pack, (root / "assets" / folder).string());
}
