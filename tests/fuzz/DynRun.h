#pragma once
// What the dynamic-object harnesses do with an object that loaded: every
// animation is started and played forward, reversed and finished, drawn, hit,
// measured and drawn into the render buffer, on a headless device.
#include <lodepng.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "animation/CAnimator.h"
#include "engine/assets/TAssetManager.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"
#include "engine/util/TRandom.h"
#include "platform/headless/THeadlessDevice.h"
#include "scene/SceneModels.h"
#include "scene/dynamic/CDynMeshObject.h"
#include "scene/dynamic/CDynamicObject.h"

namespace dynfuzz {

inline std::filesystem::path& WorkDir()
{
    static std::filesystem::path dir;
    return dir;
}

inline THeadlessDevice*& Device()
{
    static THeadlessDevice* device = nullptr;
    return device;
}

inline void RemoveWorkDir() { std::filesystem::remove_all(WorkDir()); }

// A working folder of its own with a half-transparent picture "a.png" (the
// seeds' materials use it), an asset manager, a headless device and every
// model maker.
inline void SetUpOnce(const char* name)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    WorkDir() = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(WorkDir() / "assets");
    std::atexit(RemoveWorkDir);
    std::vector<unsigned char> rgba(8 * 8 * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<unsigned char>(i % 4 == 3 ? (i / 4 % 8 < 4 ? 255 : 0) : i * 29);
    lodepng::encode((WorkDir() / "assets" / "a.png").string(), rgba, 8, 8);
    std::filesystem::current_path(WorkDir());
    CreateAssetManager();
    TRender::Create();
    auto device = std::make_unique<THeadlessDevice>();
    Device() = device.get();
    RenderContext->CreateDevice(std::move(device));
    InstallSceneModels();
}

inline void Exercise(CDynamicObject& o, CAnimator& animator)
{
    EngineSrand(1);
    // A few animations each: every one runs the same code.
    std::vector<std::string> names;
    for (const auto& entry : o.animations)
        if (names.size() < 6)
            names.push_back(entry.first);
    for (const std::string& name : names) {
        o.StartAnimation(name, false);
        for (float dt : {0.0f, 0.05f, 0.2f, 0.016f})
            animator.Update(dt);
        o.Render();
        o.SetReverse(true);
        o.Update(0.1f);
        o.StopLoop();
        // Finishing steps through the whole range: only short ones here.
        if (o.frameSpan > -100 && o.frameSpan < 100)
            o.FinishAnimation();
        o.CheckPlaying();
        o.StartAnimation("", true);
        animator.Render();
    }
    o.trans.Set(0.5f);
    o.angle.Set(0.3f);
    o.Update(0.04f);
    o.Render();
    TRect all = o.GetBounds("", true);
    TVec2 centre;
    o.GetVisibleCenter(centre);
    o.HitTest(TPoint(static_cast<int>((static_cast<int64_t>(all.left) + all.right) / 2),
                     static_cast<int>((static_cast<int64_t>(all.top) + all.bottom) / 2)));
    for (const auto& mesh : o.GetMeshObjects())
        mesh->RandomPoint();
    TSafePointer<TTexture*> buffer;
    TRect rect;
    o.RenderToBuffer(buffer, rect, centre, "");
    o.FadeOutSounds();
}

// Released pictures go at the second update after, as between frames, and
// only this input's draws are of interest.
inline void Tidy()
{
    AssetManager()->Update(0);
    AssetManager()->Update(0);
    Device()->draws.clear();
}

} // namespace dynfuzz
