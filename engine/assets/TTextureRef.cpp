/*
 * Holds either a plain texture pointer or an owned copy of a sheet region, next to a name. The
 * setters call Clear first, so taking one form drops the other, and the getters look at the region
 * before the pointer. Copying goes through Assign, which builds a new region object, so two
 * references never share one.
 */
#include "engine/assets/TTextureRef.h"

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/render/TTexture.h"

TTextureRegion::TTextureRegion() = default;
TTextureRegion::TTextureRegion(const TTextureRegion& other) = default;
TTextureRegion& TTextureRegion::operator=(const TTextureRegion& other) = default;
TTextureRegion::~TTextureRegion() = default;

TTextureRef::TTextureRef() = default;

TTextureRef::TTextureRef(const std::string& name_, const TTextureRegion& region_)
{
    SetRegion(name_, region_);
}

TTextureRef::TTextureRef(const std::string& name_)
{
    SetTexture(name_);
}

TTextureRef::TTextureRef(const TTextureRef& other)
{
    Assign(other);
}

TTextureRef& TTextureRef::operator=(const TTextureRef& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

TTextureRef::~TTextureRef() = default;

void TTextureRef::SetTexture(const std::string& name_)
{
    Clear();
    name = name_;
    // Without a manager or a shared map only the name is kept and the pointer stays null.
    TAssetManager* manager = AssetManager();
    if (manager && manager->sharedMap)
        texture = manager->sharedMap->GetTexture(name);
}

void TTextureRef::SetTexture(const TSafePointer<TTexture*>& texture_)
{
    Clear();
    // A null pointer leaves the old name in place, because Clear doesn't touch it.
    if (TTexture* t = texture_.Get())
        name = t->GetName();
    texture = texture_;
}

void TTextureRef::SetRegion(const std::string& name_, const TTextureRegion& region_)
{
    Clear();
    name = name_;
    region = std::make_unique<TTextureRegion>(region_);
}

void TTextureRef::Assign(const TTextureRef& other)
{
    // Copied before Clear, so that assigning from a reference that shares our
    // region or name reads them intact.
    std::string otherName = other.name;
    std::unique_ptr<TTextureRegion> otherRegion;
    if (other.region)
        otherRegion = std::make_unique<TTextureRegion>(*other.region);
    TSafePointer<TTexture*> otherTexture(other.texture);
    Clear();
    name = std::move(otherName);
    region = std::move(otherRegion);
    texture = otherTexture;
}

void TTextureRef::Clear()
{
    texture = nullptr;
    region.reset();
}

TSafePointer<TTexture*> TTextureRef::GetTexture() const
{
    return region ? region->texture : texture;
}

TRect TTextureRef::GetRect() const
{
    if (region)
        return region->GetRect();
    // Checked before the tag, so a null texture gives an empty rectangle whatever the tag says.
    TTexture* t = texture.Get();
    if (!t)
        return {};
    // A tag of 100 by 60 on a 128 by 64 texture gives {0, 0, 100, 60}.
    if (texture.tag)
        return {0, 0, texture.tag->Width(), texture.tag->Height()};
    return {0, 0, t->GetWidth(), t->GetHeight()};
}
