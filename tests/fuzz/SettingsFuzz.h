#pragma once
// What the credits and diary harnesses share: a working folder of their own,
// the engine on a headless device with the window manager, descriptions read
// from the files every time, and the game's baked fonts, so that odd texts are
// laid out for real.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/data/XmlSource.h"
#include "engine/text/TFontManager.h"
#include "engine/window/TWindowManager.h"
#include "tests/fuzz/FuzzHeadless.h"
#include "ui/dialogs/TWindowFader.h"

// Writes a file below the working folder's "assets/".
inline void WriteFuzzAsset(const std::string& name, const std::string& text)
{
    const std::filesystem::path path = std::filesystem::current_path() / "assets" / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The engine for a harness named name; the headless device.
inline THeadlessDevice* StartSettingsFuzz(const std::string& name)
{
    EnterFuzzWorkFolder(name);
    THeadlessDevice* device = StartHeadlessEngine();
    // The manager's description cache would keep the first input's file.
    SetXmlImageSource(nullptr);
    CreateWindowManager();
    WindowManager->SetFaderClass(TWindowFader::ClassId());
    CreateFontManager();
    if (const char* source = std::getenv("QM_SOURCE_DIR"))
        FontManager->LoadFonts((std::filesystem::path(source) / "data/assets/fonts").string());
    return device;
}
