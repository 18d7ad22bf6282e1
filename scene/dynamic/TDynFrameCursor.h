#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

// Where a mesh object or a material stands in its ascending list of frames:
// the places of the current animation's first and last frame, the current
// frame and the one after it. Places are indices into the list; -1 while the
// list is empty.
struct TDynFrameCursor {
    int start = -1, end = -1, current = -1, next = -1;

    // The first and second entry (the first again when there is one).
    void Reset(int count)
    {
        start = end = -1;
        current = count > 0 ? 0 : -1;
        next = count > 1 ? 1 : current;
    }

    // Starts an animation from frame number `first` to `last`. A number the
    // list lacks stands for the nearest entry inside the range (valid data has
    // them all); current := start, next := the entry after start in the list.
    void Play(const std::vector<int32_t>& numbers, int32_t first, int32_t last)
    {
        int count = static_cast<int>(numbers.size());
        if (count == 0) {
            start = end = current = next = -1;
            return;
        }
        start = static_cast<int>(std::lower_bound(numbers.begin(), numbers.end(), first) - numbers.begin());
        end = static_cast<int>(std::upper_bound(numbers.begin(), numbers.end(), last) - numbers.begin()) - 1;
        start = std::clamp(start, 0, count - 1);
        end = std::clamp(end, start, count - 1);
        current = start;
        next = start + 1 < count ? start + 1 : start;
    }

    // The place one frame on from `place`: towards the end (forward) or the
    // start; from the animation's last frame back to its first when it loops,
    // else it stays. It never leaves the list.
    int Following(int place, int count, bool forward, bool loop) const
    {
        if (place < 0)
            return place;
        if (forward) {
            if (place != end && place + 1 < count)
                return place + 1;
            return place == end && loop ? start : place;
        }
        if (place != start && place > 0)
            return place - 1;
        return place == start && loop ? end : place;
    }
};
