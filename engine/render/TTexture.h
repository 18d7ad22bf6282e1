#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/TAsset.h"
#include "engine/render/IRenderDevice.h"
#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"
#include "engine/render/TApngReader.h"

// The texture asset: one device texture (texels B, G, R, A) and the pixel size
// of the picture it shows. Made by an asset map from a picture name, or blank
// by the size constructor (render targets, text renderings, video frames).
// Everything that draws with a picture holds it through a weak pointer, whose
// tag may name the used part of a padded picture.
class TTexture : public TAsset {
    QM_CLASS(TTexture, TAsset)
public:
    TTexture() = default;
    // A blank texture of the kind (kTextureManaged, kTextureTarget,
    // kTextureDynamic), loaded at once; its name is unique, so it is never found
    // by a picture name.
    TTexture(int width, int height, int kind);
    ~TTexture() override;

    void Update(float dt) override;
    // Learns the picture's size from its header; false (name not stored) when
    // the size is unknown.
    bool Open(const std::string& path) override;
    // Creates the device texture from the picture; on failure flags the asset
    // load failed and unreferenced, so its map drops it.
    void Load() override;
    void Unload() override;
    bool IsDeviceAsset() const override { return true; }

    // Makes the texture the one the next draw samples; nothing when not loaded.
    void Bind();
    // Bind for a caller that has just seen the texture loaded on the main
    // thread (which alone loads and unloads textures): spares a second look
    // at the flags, under the asset's lock, per draw.
    void BindLoaded();
    // Counts the texture as used in the render context's current frame (what
    // a bind does, for a frame sent again without binding).
    void StampUse();
    // Texel (0, 0) of the texture and the row pitch in bytes; null when not
    // loaded or when locking fails (pitch 0).
    uint8_t* Lock(int* pitch, bool write);
    void Unlock();
    // Copies an R, G, B, A picture of (right − left) × (bottom − top) pixels
    // into that rectangle, swapping to B, G, R, A.
    void CopyImageToRect(const uint8_t* rgba, int left, int top, int right, int bottom);

    // Texel queries: coordinates are fractions of the size when both lie in
    // 0..1, else pixels; clamped to the edge. A texture that is not loaded
    // answers opaque (alpha 1); one that cannot be read answers transparent.
    bool IsOpaqueAt(float x, float y);
    int GetAlphaAt(float x, float y);
    void GetPixelAt(float x, float y, uint32_t& out);

    // The selected region's size when this texture is reached through a tagged
    // pointer last, else width / height.
    int GetWidth() const;
    int GetHeight() const;
    TTextureHandle GetHandle() const { return handle; }

    // An animated picture (APNG): a dynamic texture of the animation's canvas
    // showing its first frame; false when the file cannot be read or the
    // device texture not made. StepAnimation moves it on by dt seconds.
    bool LoadAnimated(const std::string& name);
    void StepAnimation(float dt);

    int width = 0, height = 0;
    int kind = kTextureManaged;
    void* atlas = nullptr;      // never set: no texture lives in a runtime atlas
    uint32_t lastPixel = 0;     // ARGB of the last texel query
    // For a picture padded to powers of two: (0, 0, picture width, height);
    // empty for an ordinary texture.
    TRect usedRect;
    // The frames of an animated picture; null for a still one.
    std::unique_ptr<TApngReader> animation;

private:
    // The region selected for this texture, or null.
    const TRect* SelectedRegion() const;
    bool ReadTexel(float x, float y);
    bool CreateDeviceTexture(int w, int h, int textureKind);
    void ShowFrame(const TApngFrame& frame);

    TTextureHandle handle = 0;
    // The render context's frame whose first bind stamped lastUse.
    unsigned stampedFrame = 0;

    friend std::unique_ptr<TTexture> PadToPowerOfTwo(const TTexture& picture);
};

// An opened picture of any size as a power-of-two texture: the picture in the
// top-left corner, usedRect its size (pointers to it carry usedRect as their
// tag). Null when the picture cannot be decoded.
std::unique_ptr<TTexture> PadToPowerOfTwo(const TTexture& picture);

// Points the asset manager's image-size query at the PNG and JPEG header readers.
void InstallPictureReaders();
