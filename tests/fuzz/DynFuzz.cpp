// Feeds ".dyn" bodies to the dynamic object's binary loader (the path names no
// special file, except when the first byte is odd: then the flipping ant's, so
// its material flips run too), then plays, draws and measures what loaded.
#include <cstdint>

#include "tests/fuzz/DynRun.h"
#include "tests/fuzz/FuzzReach.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    THeadlessDevice* device = dynfuzz::SetUpOnce("dyn");
    EngineSrand(1);
    {
        CAnimator animator;
        auto* o = new CDynamicObject(&animator, "dyn");
        animator.AddModelBack(o);
        const char* path = size > 0 && (data[0] & 1) ? "assets/quests/quest_start/murav/murav.dyn" : "assets/d.dyn";
        if (o->LoadDynData(data, static_cast<uint32_t>(size), path)) {
            FuzzReached(1 + o->animations.size());
            dynfuzz::Exercise(*o, animator);
        }
    }
    EndFuzzInput(device);
    return 0;
}
