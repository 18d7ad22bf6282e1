#pragma once
#include <lodepng.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/render/TRender.h"
#include "platform/headless/THeadlessDevice.h"
#include "tests/support/TestSupport.h"

// A render context on a headless device and an asset manager whose loose
// files live in a sandbox folder.
struct TRenderSandbox {
    TRenderSandbox()
    {
        manager = CreateAssetManager();
        TRender::Create();
        auto d = std::make_unique<THeadlessDevice>();
        device = d.get();
        RenderContext->CreateDevice(std::move(d));
    }
    ~TRenderSandbox()
    {
        DestroyAssetManager();
        TRender::Destroy();
    }

    // Writes a PNG under assets/ whose pixel (x, y) is colour(x, y) as R, G, B, A.
    template <class F>
    void WritePng(const std::string& name, int w, int h, F colour)
    {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t c = colour(x, y);
                rgba.insert(rgba.end(), {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
            }
        std::vector<unsigned char> png;
        lodepng::encode(png, rgba, static_cast<unsigned>(w), static_cast<unsigned>(h));
        sandbox.Dir().Write("assets/" + name, std::string(png.begin(), png.end()));
    }

    TSandbox sandbox;
    TAssetManager* manager = nullptr;
    THeadlessDevice* device = nullptr;
};
