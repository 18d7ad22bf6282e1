#pragma once
#include <memory>
#include <string>

#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"

class TTexture;

// One named rectangle of a sprite sheet ("ITEM" of "batch.xml"); kept by
// layered images and copied into texture references.
struct TTextureRegion {
    TTextureRegion();
    TTextureRegion(const TTextureRegion& other);
    TTextureRegion& operator=(const TTextureRegion& other);
    ~TTextureRegion();

    TRect GetRect() const { return {left, top, right, bottom}; }

    // The sheet, with its pointer's tag (the used rectangle of a padded sheet).
    TSafePointer<TTexture*> texture;
    int left = 0, top = 0, right = 0, bottom = 0;   // sheet pixels
    std::string name;   // the sheet's path: folder + sheet file name
    std::string id;     // the region's id in "batch.xml"
};

// A weak reference to a texture, or to a region of a sprite sheet (an owned
// copy), kept by sprites, cursors, fog, particles and visuals. It never
// deletes a texture: textures belong to their asset map.
class TTextureRef {
public:
    TTextureRef();
    TTextureRef(const std::string& name, const TTextureRegion& region);
    // The shared map's texture of that name.
    explicit TTextureRef(const std::string& name);
    TTextureRef(const TTextureRef& other);
    TTextureRef& operator=(const TTextureRef& other);
    ~TTextureRef();

    // Drops what is held, keeps the name and takes the shared map's texture of it.
    void SetTexture(const std::string& name);
    // Drops what is held and takes the texture (with its tag); the name becomes
    // the texture's name.
    void SetTexture(const TSafePointer<TTexture*>& texture);
    // Drops what is held, keeps the name and owns a copy of the region.
    void SetRegion(const std::string& name, const TTextureRegion& region);
    void Assign(const TTextureRef& other);
    // Drops the texture pointer and the owned region.
    void Clear();

    std::string GetName() const { return name; }
    // The region's sheet when a region is set, else the reference's own texture.
    TSafePointer<TTexture*> GetTexture() const;
    // The region's rectangle; else (0, 0, width, height) of the texture (of its
    // tag rectangle when the pointer carries one); (0, 0, 0, 0) with neither.
    TRect GetRect() const;
    const TTextureRegion* GetRegion() const { return region.get(); }

private:
    TSafePointer<TTexture*> texture;
    std::unique_ptr<TTextureRegion> region;
    std::string name;
};
