// Feeds "video/subtitles.xml" to the subtitle reader: the input is the file's
// text. The subtitles of the first VIDEO name met and of a name the file may
// not hold are read. The rules that must hold whatever came in: every time is
// a finite whole number of seconds, and reading never takes records of
// another video.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data/TXmlNode.h"
#include "tests/fuzz/FuzzHeadless.h"
#include "tests/fuzz/FuzzReach.h"
#include "ui/video/TSubtitle.h"

namespace {

// The name of the first VIDEO element, searched depth first.
bool FirstVideoName(TXmlNode& node, std::string& name)
{
    TXmlNode* child = nullptr;
    while (node.NextChild(&child)) {
        if (child->IsName("VIDEO")) {
            name = child->GetAttribute("name");
            return true;
        }
        if (FirstVideoName(*child, name))
            return true;
    }
    return false;
}

void CheckWhole(const std::vector<TSubtitle>& list)
{
    for (const TSubtitle& s : list)
        if (!std::isfinite(s.start_time) || !std::isfinite(s.end_time) || s.start_time != std::trunc(s.start_time) ||
            s.end_time != std::trunc(s.end_time))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TXmlNode root;
    if (!ReadFuzzXml(data, size, root))
        return 0;
    std::string name;
    const bool found = FirstVideoName(root, name);
    root.RestartChildren();
    std::vector<TSubtitle> list;
    ReadSubtitles(root, found ? name : std::string("video/intro"), list);
    CheckWhole(list);
    FuzzReached(list.size());
    root.RestartChildren();
    std::vector<TSubtitle> none;
    ReadSubtitles(root, "\x01no such video", none);
    CheckWhole(none);
    if (found && name != "\x01no such video" && !none.empty())
        std::abort();
    return 0;
}
