// Feeds binary animator files (u32 body length, then the body) to the animator's
// reader, with the scene folder's models installed (a dynamic object's record
// reads its own body), then starts every animation that was read and steps it
// a little.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "animation/CAnimator.h"
#include "engine/data/SBinary.h"
#include "scene/SceneModels.h"
#include "tests/fuzz/FuzzReach.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InstallSceneModels();
    if (size < 4)
        return 0;
    uint32_t length = 0;
    std::memcpy(&length, data, 4);
    // As a size-prefixed file read gives: at most the bytes that are there.
    uint32_t count = static_cast<uint32_t>(std::min<size_t>(length, size - 4));
    std::vector<uint8_t> body(data + 4, data + 4 + count);
    SBinary in;
    in.Attach(body.data(), count);
    CAnimator animator;
    animator.LoadBinary(in);
    FuzzReached(static_cast<size_t>(animator.GetModelCount()) + animator.GetAnimations().size());
    std::vector<std::string> names;
    for (const auto& entry : animator.GetAnimations())
        names.push_back(entry.first);
    for (const std::string& name : names) {
        animator.SetAnimation(name);
        for (int i = 0; i < 4; ++i)
            animator.Update(0.3f);
    }
    animator.FastForward();
    animator.StopAnimation();
    return 0;
}
