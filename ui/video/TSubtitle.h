#pragma once
#include <string>
#include <vector>

class TXmlNode;

// One timed subtitle of a cut-scene: shown from start_time to end_time (whole
// seconds of sound-track time), the text of the string-table key label.
struct TSubtitle {
    TSubtitle() = default;
    TSubtitle(float start, float end, std::string key) : start_time(start), end_time(end), label(std::move(key)) {}

    float start_time = 0;
    float end_time = 0;
    std::string label;
};

// Appends the subtitles of the video to list: every child, whatever its tag, of
// every element VIDEO named videoName in the description ("video/subtitles.xml"),
// in document order; times truncated to whole seconds (a time that is no
// finite number counts as 0).
void ReadSubtitles(TXmlNode& root, const std::string& videoName, std::vector<TSubtitle>& list);
