// Feeds XML text to the dynamic object's DYNAMIC reader, then plays, draws and
// measures what loaded.
#include <cstdint>
#include <string>

#include "tests/fuzz/DynRun.h"
#include "tests/fuzz/FuzzReach.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    THeadlessDevice* device = dynfuzz::SetUpOnce("dynxml");
    TXmlNode root("file");
    if (!ReadFuzzXml(data, size, root))
        return 0;
    {
        CAnimator animator;
        auto* o = new CDynamicObject(&animator, "dyn");
        animator.AddModelBack(o);
        if (o->LoadDynTree(root, "fuzz.xml")) {
            FuzzReached(1 + o->animations.size());
            dynfuzz::Exercise(*o, animator);
        }
    }
    EndFuzzInput(device);
    return 0;
}
