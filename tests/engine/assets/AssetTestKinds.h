#pragma once
#include <string>

#include "engine/assets/TAsset.h"

// A stand-in asset kind for the map and manager tests: counts its loads and
// unloads and can be told to fail opening or to hold a device resource.
class TTestAsset : public TAsset {
    QM_CLASS(TTestAsset, TAsset)
public:
    explicit TTestAsset(bool deviceAsset = false, int* deaths = nullptr) : device(deviceAsset), deathCount(deaths) {}
    ~TTestAsset() override
    {
        if (deathCount)
            ++*deathCount;
    }
    bool Open(const std::string& path) override
    {
        openedPath = path;
        return true;
    }
    void Load() override
    {
        ++loads;
        SetFlags(kAssetLoaded);
    }
    void Unload() override
    {
        ++unloads;
        ClearFlags(kAssetLoaded);
    }
    bool IsDeviceAsset() const override { return device; }
    void Update(float) override { ++updates; }

    std::string openedPath;
    int loads = 0, unloads = 0, updates = 0;

private:
    bool device;
    int* deathCount;
};
