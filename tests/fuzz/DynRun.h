#pragma once
// What the dynamic-object harnesses do with an object that loaded: every
// animation is started and played forward, reversed and finished, drawn, hit,
// measured and drawn into the render buffer, on a headless device; and the
// door that the harnesses of animated entities play.
#include <lodepng.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animation/CAnimator.h"
#include "engine/data/SBinary.h"
#include "engine/render/TTexture.h"
#include "scene/dynamic/CDynMeshObject.h"
#include "scene/dynamic/CDynamicObject.h"
#include "scene/dynamic/DynDescription.h"
#include "scene/dynamic/DynFormat.h"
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

// Writes a door as a loose ".dyn" file (a u32 byte count, then the body): two
// mesh objects, "door" and "lid", one-shot animations "A" and "B" and a
// looping "spin", over the picture "room/sheet0.png".
inline void WriteDoor(const std::filesystem::path& file)
{
    const char* description = "frames 0 5\nanimation A 0 2 0\nanimation B 3 5 0\nanimation spin 0 5 1\n"
                              "material 0 room/sheet0.png\n"
                              "object door 0 150 150 0\nvertex 110 110 0 0\nvertex 190 110 1 0\n"
                              "vertex 190 190 1 1\nvertex 110 190 0 1\nface 0 1 2\nface 0 2 3\n"
                              "frame 110 110 190 110 190 190 110 190\nframe 110 110 180 110 180 190 110 190\n"
                              "frame 110 110 170 110 170 190 110 190\nframe 110 110 160 110 160 190 110 190\n"
                              "frame 110 110 150 110 150 190 110 190\nframe 110 110 140 110 140 190 110 190\n"
                              "object lid 0 150 100 1\nvertex 140 95 0 0\nvertex 160 95 1 0\nvertex 160 105 1 1\n"
                              "vertex 140 105 0 1\nface 0 1 2\nframe 140 95 160 95 160 105 140 105\n"
                              "frame 140 95 160 95 160 105 140 105\nframe 140 95 160 95 160 105 140 105\n"
                              "frame 140 95 160 95 160 105 140 105\nframe 140 95 160 95 160 105 140 105\n"
                              "frame 140 95 160 95 160 105 140 105\n";
    SDynFile dyn;
    std::string error;
    SBinary body;
    if (!ParseDynDescription(description, dyn, error) || !WriteDynBody(dyn, body, error))
        return;
    std::string bytes(4, '\0');
    const uint32_t n = body.GetSize();
    std::memcpy(bytes.data(), &n, 4);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes + std::string(reinterpret_cast<const char*>(body.GetData()), n);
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
