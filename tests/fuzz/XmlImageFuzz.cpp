// Feeds arbitrary bytes to the element image reader, both as a complete image
// and as the content of a ".xmla" file, and walks whatever it accepts the way
// descriptions are read: attributes, look-ups, nested children, the child hook,
// copies, and printing back as XML.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/data/SBinary.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "engine/util/ICallBack.h"
#include "tests/fuzz/FuzzReach.h"

namespace {
struct TCounter : ICallBack {
    int depth = 0;
    void OnEvent(void* sender) override { depth += CallBackFlagValue(sender) ? 1 : -1; }
};

size_t Walk(TXmlNode& node, int depth)
{
    size_t seen = node.GetName().size() + node.GetAttribute("name").size() + node.GetContent().size();
    std::string n, v;
    node.ResetAttributes();
    while (node.NextAttribute(n, v))
        seen += n.size() + v.size();
    TXmlNode* child;
    while (node.NextChild(&child)) {
        seen += node.GetAttribute("x").size();   // a look-up in the middle of the iteration
        seen += depth < 64 ? Walk(*child, depth + 1) : 1;
    }
    return seen;
}

void Exercise(TXmlNode& root)
{
    if (!root.IsValid())
        return;
    FuzzReached();
    Walk(root, 0);
    TCounter counter;
    root.SetChildHook("MINI", &counter);
    root.RestartChildren();
    TXmlNode* child;
    while (root.NextChild(&child))
        child->GetAttribute("class");
    TXmlNode copy;
    copy.Assign(root);
    void* clone = nullptr;
    copy.Clone(&clone);
    TXmlNode fromClone;
    fromClone.Attach(clone, copy.GetTotal());
    Walk(fromClone, 0);
    XmlNode printed;
    printed.FromBinary(fromClone);
    printed.PrintToString();
    delete[] static_cast<uint8_t*>(clone);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    uint32_t count = static_cast<uint32_t>(size);

    TXmlNode image;
    image.Attach(data, count);
    Exercise(image);

    TXmlNode wrapped;
    wrapped.WrapContent(data, count);
    Exercise(wrapped);

    SBinary bytes;
    bytes.Attach(data, count);
    while (!bytes.AtEnd()) {
        bytes.ReadString();
        bytes.Read<uint32_t>();
        bytes.Read<float>();
    }
    return 0;
}
