#pragma once
// What the harnesses that load, update and draw game content share: a working
// folder of their own and the engine on a headless device.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/TAssetManager.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "engine/render/TRender.h"
#include "engine/util/TRandom.h"
#include "platform/headless/THeadlessDevice.h"
#include "scene/SceneModels.h"
#include "ui/UiModels.h"

// Makes a fresh folder "qm-fuzz-<name>-<pid>" with "assets/" below the temporary
// folder, removed at exit, and enters it; its path. Corpus folders given to
// the fuzzer as relative paths are then no longer found: pass absolute ones.
inline std::filesystem::path EnterFuzzWorkFolder(const std::string& name)
{
    static std::filesystem::path folder;
    folder = std::filesystem::temp_directory_path() / ("qm-fuzz-" + name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "assets");
    std::atexit([] { std::filesystem::remove_all(folder); });
    std::filesystem::current_path(folder);
    return folder;
}

// The asset manager and a render context on a headless device, with the scene
// and user-interface folders' model makers installed; the device.
inline THeadlessDevice* StartHeadlessEngine()
{
    CreateAssetManager();
    TRender::Create();
    auto device = std::make_unique<THeadlessDevice>();
    THeadlessDevice* raw = device.get();
    RenderContext->CreateDevice(std::move(device));
    InstallSceneModels();
    InstallUiModels();
    return raw;
}

// After each input: released pictures and rendered texts go at the second
// update after, as between frames (without it every input's textures would
// pile up), and the device forgets the input's recorded draws.
inline void EndFuzzInput(THeadlessDevice* device)
{
    AssetManager()->Update(0);
    AssetManager()->Update(0);
    device->draws.clear();
}

// Starts an input: the random generator seeded alike for every input, the
// bytes parsed as XML text (edit may change the parsed tree first) and
// converted into a "file" whose children are the text's top elements, which
// root then holds whatever it held before (an empty node refuses writes).
// False when the text does not parse.
inline bool ReadFuzzXml(const uint8_t* data, size_t size, TXmlNode& root,
                        const std::function<void(XmlNode&)>& edit = nullptr)
{
    EngineSrand(1);
    XmlNode doc;
    if (!doc.Parse(std::string(reinterpret_cast<const char*>(data), size)))
        return false;
    if (edit)
        edit(doc);
    TXmlNode file("file");
    doc.ToBinary(file);
    file.Flush();
    root.Assign(file);
    return true;
}
