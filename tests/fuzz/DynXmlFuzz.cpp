// Feeds XML text to the dynamic object's DYNAMIC reader, then plays, draws and
// measures what loaded.
#include <cstdint>
#include <string>

#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "tests/fuzz/DynRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynfuzz::SetUpOnce("qm-fuzz-dynxml");
    XmlNode doc;
    if (!doc.Parse(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    TXmlNode root("file");
    doc.ToBinary(root);
    root.Flush();
    {
        CAnimator animator;
        auto* o = new CDynamicObject(&animator, "dyn");
        animator.AddModelBack(o);
        if (o->LoadDynTree(root, "fuzz.xml"))
            dynfuzz::Exercise(*o, animator);
    }
    dynfuzz::Tidy();
    return 0;
}
