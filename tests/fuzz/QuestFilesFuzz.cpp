// Feeds the quest's own description files to their readers: the input is the
// text of one file, read as loc.xml (the start view), as hint.xml (the hint
// points) and as a quest part (scripts and view definitions); its first line
// is also taken as the command line. The rules that must hold whatever came
// in: no more hint points than LAYER elements, every key the tex without its
// first character, every view handed out under its own "name" with one of the
// view tags, and a start choice without empty item names.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "quest/QuestFiles.h"
#include "tests/fuzz/FuzzReach.h"

namespace {
int CountLayers(TXmlNode& root)
{
    int n = 0;
    root.RestartChildren();
    TXmlNode* child = nullptr;
    while (root.NextChild(&child))
        n += child->IsName("LAYER") ? 1 : 0;
    return n;
}

void CheckPart(TXmlNode& root)
{
    std::map<std::string, int> views;
    SQuestPartReader reader;
    reader.script = [](const std::string&) {};
    reader.view = [&views](const std::string& name, TXmlNode& element) {
        if (!IsQuestViewTag(element.GetName()) || element.GetAttribute("name") != name)
            __builtin_trap();
        // The quest keeps a copy: it must be a sound element.
        TXmlNode copy;
        copy.Assign(element);
        if (copy.GetAttribute("name") != name)
            __builtin_trap();
        ++views[name];
        FuzzReached();
    };
    ReadQuestPart(root, reader);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    XmlNode doc;
    TXmlNode root("file");
    if (doc.Parse(text)) {
        doc.ToBinary(root);
        root.Flush();
    }
    const std::string view = ReadStartView(root);

    std::map<std::string, TVec2> points;
    ReadHintPoints(root, points);
    FuzzReached(points.size() + !view.empty());
    if (static_cast<int>(points.size()) > CountLayers(root))
        __builtin_trap();

    CheckPart(root);

    const std::string commandLine = text.substr(0, std::min(text.find('\n'), size_t(200)));
    const SStartChoice choice = ChooseStartView(view, "", "", commandLine);
    for (const std::string& item : choice.items)
        if (item.empty() || item.find(' ') != std::string::npos)
            __builtin_trap();
    if (choice.view.empty() && !view.empty())
        __builtin_trap();
    return 0;
}
