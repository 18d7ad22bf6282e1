// The texture side of the asset maps and the asset manager: how a picture
// name becomes a shared texture, padded to powers of two where needed (a
// sheet keeps its size), and how blank textures are made.
#include <memory>

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/render/PictureFiles.h"
#include "engine/render/TTexture.h"
#include "engine/util/Log.h"

namespace {

bool IsTextureSide(int n)
{
    for (int p = 2; p <= 1024; p *= 2)
        if (n == p)
            return true;
    return false;
}

TSafePointer<TTexture*> PointerTo(TTexture* t)
{
    TSafePointer<TTexture*> p(t);
    if (t && t->usedRect.right != t->usedRect.left)
        p.tag = &t->usedRect;
    return p;
}

}  // namespace

TSafePointer<TTexture*> TAssetMap::GetTexture(const std::string& textureName, bool ownSize)
{
    std::string path = TexturePath(textureName);
    TAsset* asset = Acquire(path, [ownSize](const std::string& p) -> std::unique_ptr<TAsset> {
        auto texture = std::make_unique<TTexture>();
        if (p.size() > 5 && p.compare(p.size() - 5, 5, ".apng") == 0)
            return texture->LoadAnimated(p) ? std::move(texture) : nullptr;
        if (!texture->Open(p)) {
            LogErrorOnce("render: picture not found: %s", p.c_str());
            return nullptr;
        }
        if (ownSize || (IsTextureSide(texture->width) && IsTextureSide(texture->height))) {
            texture->Load();
            return texture;
        }
        return PadToPowerOfTwo(*texture);
    });
    return PointerTo(SafeCast<TTexture>(asset));
}

TSafePointer<TTexture*> TAssetManager::CreateTexture(int width, int height, int kind,
                                                     const std::string& textureName)
{
    if (width <= 0 || height <= 0 || !blankMap)
        return {};
    if (textureName.empty())
        return PointerTo(SafeCast<TTexture>(blankMap->Add(std::make_unique<TTexture>(width, height, kind))));
    TSafePointer<TAsset*>& cached = textureCache[textureName];
    if (TTexture* old = SafeCast<TTexture>(cached.GetRaw())) {
        if (old->width == width && old->height == height)
            return PointerTo(old);
        // Another size replaces the cached texture: it leaves the blank map and
        // is deleted now, so its holders see null and make their own again.
        std::unique_ptr<TAsset> replaced = blankMap->Remove(old->GetName());
    }
    TAsset* kept = blankMap->Add(std::make_unique<TTexture>(width, height, kind));
    cached = kept;
    return PointerTo(SafeCast<TTexture>(kept));
}
