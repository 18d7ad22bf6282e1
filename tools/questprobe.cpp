// questprobe: builds a game scene from a small description (VIEW elements and
// an optional quest SCRIPT, pictures from a sheet folder) on a headless
// device and runs a Lua file against it, printing every script global called
// with the strings it received and its answer, and the event-log lines each
// call caused; then a few frames, so that delays and queued events run too.
//
//   questprobe [--data DIR] [--pictures FOLDER/] [--frames N] [--probe] DESCRIPTION SCRIPT.lua
//
// DESCRIPTION and FOLDER are named below DIR/assets (DIR defaults to "data");
// SCRIPT.lua is a file path. --probe runs the script in the scene's probe mode.
// Exit code: 0 done, 1 a script error (the engine ends the program), 2 bad
// arguments or a description without views.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TPackedArchives.h"
#include "engine/render/TRender.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TRandom.h"
#include "platform/headless/THeadlessDevice.h"
#include "quest/CQuest.h"
#include "quest/CQuestProbe.h"
#include "scene/SceneModels.h"

namespace {
int Usage()
{
    std::fprintf(stderr, "usage: questprobe [--data DIR] [--pictures FOLDER/] [--frames N] [--probe] "
                         "DESCRIPTION SCRIPT.lua\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string data = "data", pictures, description, scriptPath;
    int frames = 2;
    bool probe = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--data" && hasValue)
            data = argv[++i];
        else if (arg == "--pictures" && hasValue)
            pictures = argv[++i];
        else if (arg == "--frames" && hasValue)
            frames = StringToInt(argv[++i]);
        else if (arg == "--probe")
            probe = true;
        else if (arg.rfind("--", 0) != 0 && description.empty())
            description = arg;
        else if (arg.rfind("--", 0) != 0 && scriptPath.empty())
            scriptPath = arg;
        else
            return Usage();
    }
    if (description.empty() || scriptPath.empty() || frames < 0 || frames > 10000)
        return Usage();
    std::vector<uint8_t> script;
    if (!ReadWholeFile(scriptPath, script)) {
        std::fprintf(stderr, "questprobe: can't read %s\n", scriptPath.c_str());
        return 2;
    }
    std::error_code ec;
    std::filesystem::current_path(data, ec);
    if (ec) {
        std::fprintf(stderr, "questprobe: can't enter %s\n", data.c_str());
        return 2;
    }
    EngineSrand(1);
    CreateAssetManager();
    TRender::Create();
    RenderContext->CreateDevice(std::make_unique<THeadlessDevice>());
    InstallSceneModels();
    int status = 0;
    {
        CQuestProbe bench(std::cout);
        if (!bench.LoadScene(description, pictures)) {
            status = 2;
        } else {
            bench.Quest().probeMode = probe;
            bench.Run(std::string(script.begin(), script.end()));
            bench.Quest().probeMode = false;
            bench.Frames(frames, 0.02f);
        }
    }
    DestroyAssetManager();
    TRender::Destroy();
    return status;
}
