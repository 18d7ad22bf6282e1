#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/data/TStringTable.h"
#include "engine/render/TRender.h"
#include "engine/text/TFontManager.h"
#include "engine/window/TWindowManager.h"
#include "platform/headless/THeadlessDevice.h"
#include "tests/support/SheetFixtures.h"
#include "tests/support/TestSupport.h"

// The world a dialog lives in, in a sandbox: an asset manager reading loose
// files below the sandbox's "assets/", a render context on a headless device,
// the window manager and an empty string table. Folders are written with the
// sheet packer, as the demo data are (tests/support/SheetFixtures.h).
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

    // Packs the inputs into assets/<folder> ("dialogs/x/").
    void WriteFolder(const std::string& folder, const std::vector<SSheetInput>& inputs)
    {
        WriteSheetFixture(sandbox.Dir().Path(), folder, inputs);
    }
    void WriteAsset(const std::string& name, const std::string& text) { sandbox.Dir().Write("assets/" + name, text); }

    TSandbox sandbox;
    TStringTable strings;
    THeadlessDevice* device = nullptr;
};
