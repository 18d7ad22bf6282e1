#include "ui/video/TSubtitle.h"

#include <cmath>

#include "engine/data/TXmlNode.h"
#include "engine/util/StringUtil.h"

namespace {

// Times of the subtitles file are whole seconds; an outside value that is no
// finite number must not reach an integer conversion.
float WholeSeconds(const std::string& text)
{
    const float value = StringToFloat(text);
    return std::isfinite(value) ? std::trunc(value) : 0.0f;
}

} // namespace

void ReadSubtitles(TXmlNode& root, const std::string& videoName, std::vector<TSubtitle>& list)
{
    TXmlNode* child = nullptr;
    while (root.NextChild(&child)) {
        if (!child->IsName("VIDEO")) {
            ReadSubtitles(*child, videoName, list);
            continue;
        }
        if (child->GetAttribute("name") != videoName)
            continue;
        TXmlNode* line = nullptr;
        while (child->NextChild(&line))
            list.emplace_back(WholeSeconds(line->GetAttribute("start_time")), WholeSeconds(line->GetAttribute("end_time")),
                              line->GetAttribute("label"));
    }
}
