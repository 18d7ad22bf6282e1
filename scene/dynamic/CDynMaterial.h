#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/util/TSafePointer.h"
#include "scene/dynamic/TDynFrameCursor.h"

class CDynamicObject;
class TAssetMap;
class TTexture;

// One texture of a dynamic object, with an optional transparency per frame
// ("animated"). Owned by its dynamic object.
class CDynMaterial {
public:
    CDynMaterial(CDynamicObject* owner, int32_t id, const std::string& textureName);

    // Takes the per-frame values (ascending indices); any value makes the
    // material animated and the first one its current value.
    void SetFrameValues(std::vector<int32_t> indices, std::vector<int32_t> values);
    // Looks the texture up in `map`, then in the asset manager's shared map.
    void FindTexture(TAssetMap* map);

    // Playback (animated materials only): the animation's frame range, one
    // step forward (always forward, also while the object plays reversed),
    // and the in-between value at fraction f of a frame.
    void Play(int32_t first, int32_t last);
    void Step(bool loop);
    void InBetween(float f);

    int32_t id;
    std::string textureName;
    TSafePointer<TTexture*> texture;
    bool animated = false;
    // The current transparency (0 to 255 when animated).
    int32_t value = 1;
    std::vector<int32_t> frameIndices;
    std::vector<int32_t> frameValues;
    TDynFrameCursor cursor;
    CDynamicObject* owner;
    // Follows the object's reverse flag; stepping does not look at it.
    bool reverse = false;
};

// A texture name as materials keep it: cut after its first ".png", else after
// its first ".apng"; a name with neither stays whole.
std::string CutDynTextureName(const std::string& name);
