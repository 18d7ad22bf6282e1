/*
 * Walks the description tree depth first and appends one entry for each child of a matching VIDEO
 * element, leaving entries already in the list in place.
 */
#include "ui/video/TSubtitle.h"

#include <cmath>

#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/StringUtil.h"

namespace {

// Times of the subtitles file are whole seconds.
float WholeSeconds(const std::string& videoName, const TXmlNode& line, const char* key)
{
    return static_cast<float>(ReadWhole("video/subtitles.xml", videoName, line, key, kTimeRange));
}

} // namespace

void ReadSubtitles(TXmlNode& root, const std::string& videoName, std::vector<TSubtitle>& list)
{
    TXmlNode* child = nullptr;
    while (root.NextChild(&child)) {
        if (!child->IsName("VIDEO")) {
            // Other tags act as plain containers, so a VIDEO is found below them at any depth; the
            // tag of root itself is not tested.
            ReadSubtitles(*child, videoName, list);
            continue;
        }
        // No VIDEO is searched for further ones, so one nested inside another is not matched by
        // its own name.
        if (child->GetAttribute("name") != videoName)
            continue;
        TXmlNode* line = nullptr;
        while (child->NextChild(&line))
            list.emplace_back(WholeSeconds(videoName, *line, "start_time"), WholeSeconds(videoName, *line, "end_time"),
                              line->GetAttribute("label"));
    }
}
