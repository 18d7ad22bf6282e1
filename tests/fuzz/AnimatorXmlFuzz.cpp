// Feeds XML text to the animator's description reader with every model maker
// installed, then runs each animation that was read for a few updates and
// draws the models on a headless device: damaged or odd descriptions of any
// model kind must load, animate and draw without a crash.
#include <lodepng.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "animation/CAnimator.h"
#include "engine/assets/TAssetManager.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "engine/render/TRender.h"
#include "engine/util/TRandom.h"
#include "platform/headless/THeadlessDevice.h"
#include "scene/SceneModels.h"

namespace {
std::filesystem::path gWorkDir;

void RemoveWorkDir() { std::filesystem::remove_all(gWorkDir); }

// A working folder of its own whose assets hold small pictures under the names
// the seed descriptions use, so that models get real textures and grids.
void MakePictures()
{
    gWorkDir = std::filesystem::temp_directory_path() / ("qm-fuzz-animator-" + std::to_string(getpid()));
    std::filesystem::create_directories(gWorkDir / "assets");
    std::atexit(RemoveWorkDir);
    const char* names[] = {"pic", "tree", "leaf", "bar", "cloud", "layer", "lamp", "butt1", "butt1_idle"};
    int size = 8;
    for (const char* name : names) {
        std::vector<unsigned char> rgba(static_cast<size_t>(size * size * 4));
        for (size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = static_cast<unsigned char>(i * 37 + size);
        lodepng::encode((gWorkDir / "assets" / (std::string(name) + ".png")).string(), rgba, size, size);
        size += 8;
    }
    std::filesystem::current_path(gWorkDir);
}

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MakePictures();
    CreateAssetManager();
    TRender::Create();
    RenderContext->CreateDevice(std::make_unique<THeadlessDevice>());
    InstallSceneModels();
}

void Step(CAnimator& animator)
{
    for (int i = 0; i < 3; ++i) {
        animator.Update(0.35f);
        animator.Render();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    EngineSrand(1);
    XmlNode doc;
    if (!doc.Parse(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    TXmlNode root("file");
    doc.ToBinary(root);
    root.Flush();
    CAnimator animator;
    TXmlNode* child = nullptr;
    while (root.NextChild(&child))
        if (child->IsName("ANIMATOR"))
            animator.LoadXml(*child, true);
    Step(animator);
    std::vector<std::string> names;
    for (const auto& entry : animator.GetAnimations())
        names.push_back(entry.first);
    for (const std::string& name : names) {
        animator.SetAnimation(name);
        Step(animator);
    }
    animator.FastForward();
    animator.StopAnimation();
    return 0;
}
