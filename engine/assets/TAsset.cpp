#include "engine/assets/TAsset.h"

#include "engine/assets/TAssetMap.h"

void TSafeAssetInterface::Unregister(ISafePointer* p)
{
    TLockGuard guard(lock);
    RemoveLocked(p);
    // Runtime atlases would release a region here when the last pointer with
    // its tag goes; no texture of this engine lives in an atlas.
    if (pointers.empty())
        asset.SetFlags(kAssetUnreferenced);
}

TAsset::TAsset() : registry(*this) {}

TAsset::~TAsset()
{
    registry.ReleaseAll();
}

void TAsset::Update(float) {}

void TAsset::SetFlags(int bits)
{
    flags.fetch_or(bits);
}

void TAsset::ClearFlags(int bits)
{
    flags.fetch_and(~bits);
}

bool TAsset::TestFlags(int bits)
{
    return (flags.load() & bits) != 0;
}
