/*
 * Holds a material's texture and plays its transparency values. The cursor counts positions in the
 * value list, not frame numbers, so frameIndices and frameValues must run in parallel; Play
 * narrows the range, then Step and InBetween refresh the value that the mesh objects read when
 * they draw.
 */
#include "scene/dynamic/CDynMaterial.h"

#include <utility>

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/render/TTexture.h"
#include "engine/util/TMath.h"

CDynMaterial::CDynMaterial(CDynamicObject* owner_, int32_t id_, const std::string& textureName_)
    : id(id_), textureName(textureName_), owner(owner_)
{
}

void CDynMaterial::SetFrameValues(std::vector<int32_t> indices, std::vector<int32_t> values)
{
    frameIndices = std::move(indices);
    frameValues = std::move(values);
    animated = !frameValues.empty();
    if (animated)
        value = frameValues.front();
    cursor.Reset(static_cast<int>(frameValues.size()));
}

void CDynMaterial::FindTexture(TAssetMap* map)
{
    if (map)
        texture = map->GetTexture(textureName);
    TAssetManager* manager = AssetManager();
    // The shared map is a fallback, asked only while no texture is held and not when it was the
    // map just searched.
    if (!texture.GetRaw() && manager && manager->sharedMap && manager->sharedMap.get() != map)
        texture = manager->sharedMap->GetTexture(textureName);
}

void CDynMaterial::Play(int32_t first, int32_t last) { cursor.Play(frameIndices, first, last); }

void CDynMaterial::Step(bool loop)
{
    if (cursor.current < 0)
        return;
    int count = static_cast<int>(frameValues.size());
    // Read before the cursor moves: a step from position 2 leaves the value of position 2 here
    // while current is already on the following one.
    value = frameValues[static_cast<size_t>(cursor.current)];
    cursor.current = cursor.Following(cursor.current, count, true, loop);
    cursor.next = cursor.Following(cursor.current, count, true, loop);
}

void CDynMaterial::InBetween(float f)
{
    if (cursor.current < 0)
        return;
    double a = frameValues[static_cast<size_t>(cursor.current)];
    double b = frameValues[static_cast<size_t>(cursor.next)];
    // Halfway from 100 to 50 gives (50 - 100) * 0.5 + 100 = 75.
    value = TruncToInt((b - a) * f + a);
}

std::string CutDynTextureName(const std::string& name)
{
    // "leaf.png_2" becomes "leaf.png". A ".apng" ending does not match this search, as the "a"
    // stands between the dot and "png".
    size_t at = name.find(".png");
    if (at != std::string::npos)
        return name.substr(0, at + 4);
    at = name.find(".apng");
    if (at != std::string::npos)
        return name.substr(0, at + 5);
    return name;
}
