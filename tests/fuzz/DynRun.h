#pragma once
// What the dynamic-object harnesses do with an object that loaded: every
// animation is started and played forward, reversed and finished, drawn, hit,
// measured and drawn into the render buffer, on a headless device.
#include <lodepng.h>

#include <cstdint>
#include <string>
#include <vector>

#include "animation/CAnimator.h"
#include "engine/render/TTexture.h"
#include "scene/dynamic/CDynMeshObject.h"
#include "scene/dynamic/CDynamicObject.h"
#include "tests/fuzz/FuzzHeadless.h"

namespace dynfuzz {

// A working folder of its own holding a half-transparent picture "a.png" (the
// seeds' materials use it), and the engine on a headless device; the device.
inline THeadlessDevice* SetUpOnce(const char* name)
{
    static THeadlessDevice* device = nullptr;
    if (device)
        return device;
    std::filesystem::path dir = EnterFuzzWorkFolder(name);
    std::vector<unsigned char> rgba(8 * 8 * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<unsigned char>(i % 4 == 3 ? (i / 4 % 8 < 4 ? 255 : 0) : i * 29);
    lodepng::encode((dir / "assets" / "a.png").string(), rgba, 8, 8);
    device = StartHeadlessEngine();
    return device;
}

inline void Exercise(CDynamicObject& o, CAnimator& animator)
{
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

} // namespace dynfuzz
