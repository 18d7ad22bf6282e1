// The animated side of TTexture: an APNG picture shown on a dynamic texture
// whose pixels are replaced frame by frame.
#include <memory>
#include <vector>

#include "engine/assets/AssetPath.h"
#include "engine/assets/TAssetManager.h"
#include "engine/render/TApngReader.h"
#include "engine/render/TTexture.h"
#include "engine/util/Log.h"

namespace {

// The file's bytes: from the packed archives when they hold it, else the loose file.
std::unique_ptr<TApngReader> OpenReader(const std::string& name)
{
    if (TAssetManager* manager = AssetManager()) {
        uint32_t size = 0;
        if (std::unique_ptr<uint8_t[]> packed = manager->ReadPackedFile(name, size))
            return std::make_unique<TApngReader>(name, std::vector<uint8_t>(packed.get(), packed.get() + size));
    }
    auto reader = std::make_unique<TApngReader>(ResolveAssetPath(name));
    return reader;
}

}   // namespace

bool TTexture::LoadAnimated(const std::string& assetName)
{
    name = assetName;
    animation = OpenReader(assetName);
    if (!animation->IsValid()) {
        animation.reset();
        return false;
    }
    width = int(animation->GetWidth());
    height = int(animation->GetHeight());
    kind = kTextureDynamic;
    if (!CreateDeviceTexture(width, height, kTextureDynamic)) {
        animation.reset();
        SetFlags(kAssetLoadFailed | kAssetUnreferenced);
        return false;
    }
    SetFlags(kAssetLoaded | kAssetAnimated);
    if (const TApngFrame* first = animation->NextFrame())
        ShowFrame(*first);
    return true;
}

void TTexture::StepAnimation(float dt)
{
    if (!animation || !TestFlags(kAssetLoaded))
        return;
    animation->Step(dt, [this](const TApngFrame& frame) { ShowFrame(frame); });
}

void TTexture::ShowFrame(const TApngFrame& frame)
{
    int pitch = 0;
    // A lock that yields nothing skips this frame.
    uint8_t* texels = Lock(&pitch, true);
    if (!texels)
        return;
    CopyFrameToTexels(frame, texels, pitch, width, height);
    Unlock();
}
