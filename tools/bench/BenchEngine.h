#pragma once
// The engine as the game starts it, for the benchmarks that tick or draw a
// scene: asset manager, render context on a headless device that counts draws
// instead of keeping them (so a figure is the engine's own submission), fonts
// and the window manager. StopEngine takes it down in the reverse order.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/TStartupResources.h"
#include "engine/assets/TAssetManager.h"
#include "engine/data/TStringTable.h"
#include "engine/render/TRender.h"
#include "engine/text/TFontManager.h"
#include "engine/window/TWindowManager.h"
#include "platform/headless/THeadlessDevice.h"

// The headless device, counting draws and screen clears instead of keeping
// them (a list of clears would grow with every frame of a long run).
class TCountingDevice : public THeadlessDevice {
public:
    void Draw(const SVertex*, int count, int) override
    {
        ++drawCount;
        vertexCount += count;
    }
    void Clear(uint32_t) override { ++clearCount; }
    long drawCount = 0, vertexCount = 0, clearCount = 0;
};

// The engine on the given device.
inline void StartEngine(std::unique_ptr<IRenderDevice> device)
{
    CreateAssetManager();
    TRender::Create();
    RenderContext->CreateDevice(std::move(device));
    CreateFontManager();
    FontManager->LoadFonts();
    CreateWindowManager();
}

// The engine on a device counting draws.
inline TCountingDevice* StartEngine()
{
    auto device = std::make_unique<TCountingDevice>();
    TCountingDevice* counting = device.get();
    StartEngine(std::move(device));
    return counting;
}

// What the game's start adds before a scene opens: the string table, the
// preloaded picture folders (the shared button faces among them), the render
// target and the named text styles. Without a game flow no window opens.
inline void LoadGameResources()
{
    static TStringTable strings;
    LoadStringTable(strings);
    SetStringTable(&strings);
    RegisterResources();
}

inline void StopEngine()
{
    SetStringTable(nullptr);
    DestroyWindowManager();
    DestroyFontManager();
    DestroyAssetManager();
    TRender::Destroy();
}

// Makes DIR (the folder holding assets/) the working directory; false, with a
// message naming the program, when it holds no assets/<required>.
inline bool EnterDataFolder(const char* program, const std::string& data, const std::string& required)
{
    std::error_code ec;
    std::filesystem::current_path(data, ec);
    if (ec || !std::filesystem::exists("assets/" + required)) {
        std::fprintf(stderr, "%s: %s holds no assets/%s (use --data=DIR)\n", program, data.c_str(),
                     required.c_str());
        return false;
    }
    return true;
}
