#pragma once
#include <filesystem>
#include <memory>

#include "engine/assets/TAssetManager.h"
#include "engine/render/TRender.h"
#include "engine/text/TFontManager.h"
#include "tests/support/TestSupport.h"

// A sandbox holding the demo fonts under assets/fonts, an asset manager and a
// font manager that loaded them; the render context is the caller's.
struct TTextTestEnv {
    TTextTestEnv()
    {
        std::filesystem::create_directories(sandbox.Dir().Path() / "assets");
        std::filesystem::copy(SourceDir() / "data/assets/fonts", sandbox.Dir().Path() / "assets/fonts");
        CreateAssetManager();
        CreateFontManager();
        FontManager->LoadFonts();
    }
    ~TTextTestEnv()
    {
        DestroyFontManager();
        DestroyAssetManager();
    }

    TSandbox sandbox;
};
