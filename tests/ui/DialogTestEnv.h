#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/SheetPacker.h"
#include "engine/assets/TAssetManager.h"
#include "engine/data/TStringTable.h"
#include "engine/render/TRender.h"
#include "engine/text/TFontManager.h"
#include "engine/window/TWindowManager.h"
#include "platform/headless/THeadlessDevice.h"
#include "tests/support/TestSupport.h"

// The world a dialog lives in, in a sandbox: an asset manager reading loose
// files below the sandbox's "assets/", a render context on a headless device,
// the window manager and an empty string table. Folders are written with the
// sheet packer, as the demo data are.
struct TDialogTestEnv {
    TDialogTestEnv()
    {
        CreateAssetManager();
        TRender::Create();
        auto d = std::make_unique<THeadlessDevice>();
        device = d.get();
        RenderContext->CreateDevice(std::move(d));
        CreateWindowManager();
        CreateFontManager();
        SetStringTable(&strings);
    }
    ~TDialogTestEnv()
    {
        DestroyFontManager();
        DestroyWindowManager();
        SetStringTable(nullptr);
        DestroyAssetManager();
        TRender::Destroy();
    }

    // A picture of one colour (0xAARRGGBB), placed as a layer at (x, y) unless
    // it is a region only.
    static SSheetInput Picture(const std::string& name, int w, int h, uint32_t argb, int x = 0, int y = 0,
                               bool layer = true)
    {
        SSheetInput in;
        in.name = name;
        in.width = w;
        in.height = h;
        in.hasLayer = layer;
        in.x = x;
        in.y = y;
        for (int i = 0; i < w * h; ++i)
            in.rgba.insert(in.rgba.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)});
        return in;
    }
    // A layer rectangle with no picture (text layers, markers).
    static SSheetInput Placeholder(const std::string& name, int x, int y, int w, int h)
    {
        SSheetInput in;
        in.name = name;
        in.width = w;
        in.height = h;
        in.hasLayer = true;
        in.x = x;
        in.y = y;
        return in;
    }

    // Packs the inputs into assets/<folder> ("dialogs/x/").
    void WriteFolder(const std::string& folder, const std::vector<SSheetInput>& inputs)
    {
        SSheetPack pack;
        SSheetPackOptions options;
        if (PackSheets(inputs, options, pack))
            WriteSheetFolder(pack, (sandbox.Dir().Path() / "assets" / folder).string());
    }
    void WriteAsset(const std::string& name, const std::string& text) { sandbox.Dir().Write("assets/" + name, text); }

    TSandbox sandbox;
    TStringTable strings;
    THeadlessDevice* device = nullptr;
};
