#include "platform/audio/TOggSource.h"

#include <algorithm>
#include <cmath>

namespace {
// Frames asked of the decoder at a time; a packet gives at most this many.
constexpr int kDecodeFrames = 1024;
} // namespace

TOggSource::~TOggSource()
{
    if (open)
        ov_clear(&file);
}

bool TOggSource::Open(const std::string& path, int outputRate)
{
    if (ov_fopen(path.c_str(), &file) != 0)
        return false;
    open = true;
    const vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1 || info->rate < 1) {
        ov_clear(&file);
        open = false;
        return false;
    }
    channels = info->channels;
    rate = info->rate;
    totalFrames = std::max<int64_t>(0, ov_pcm_total(&file, -1));
    step = static_cast<double>(rate) / outputRate;
    buf.reserve(2 * 4 * kDecodeFrames);
    // Getting the decoder ready (its tables and buffers) costs more than a
    // block's decoding: done here, on the thread that opens the file, rather
    // than in the first block the audio thread mixes.
    ov_pcm_seek(&file, 0);
    return true;
}

void TOggSource::Rewind()
{
    if (!open)
        return;
    ov_pcm_seek(&file, 0);
    count = 0;
    phase = 0.0;
    ended = false;
    wrapAt.clear();
    played = 0;
}

void TOggSource::Compact()
{
    size_t first = static_cast<size_t>(phase);
    if (first == 0)
        return;
    first = std::min(first, count);
    std::copy(buf.begin() + 2 * first, buf.begin() + 2 * count, buf.begin());
    count -= first;
    phase -= static_cast<double>(first);
    for (size_t& w : wrapAt)
        w -= first;
}

bool TOggSource::Fill(bool loop)
{
    if (ended)
        return false;
    Compact();
    bool rewound = false;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        long got = ov_read_float(&file, &pcm, kDecodeFrames, &section);
        if (got == OV_HOLE)
            continue;
        if (got <= 0) {
            // End of the file (or a damaged page, which ends it as well).
            if (!loop || rewound || ov_pcm_seek(&file, 0) != 0) {
                ended = true;
                return false;
            }
            // A file that gives nothing after a rewind would spin here: one rewind per fill.
            rewound = true;
            wrapAt.push_back(count);
            continue;
        }
        if (buf.size() < 2 * (count + got))
            buf.resize(2 * (count + got));
        float* dst = buf.data() + 2 * count;
        const float* left = pcm[0];
        const float* right = pcm[channels > 1 ? 1 : 0];
        for (long i = 0; i < got; ++i) {
            dst[2 * i] = left[i];
            dst[2 * i + 1] = right[i];
        }
        count += got;
        return true;
    }
}

int TOggSource::Render(float* out, int want, bool loop, std::vector<int>& wraps)
{
    if (!open)
        return 0;
    int done = 0;
    while (done < want) {
        size_t i = static_cast<size_t>(phase);
        // Interpolation reads frames i and i + 1; at the very end frame i is held.
        if (i + 1 >= count && !ended)
            Fill(loop);  // when the file ends here, its last frame is held below
        i = static_cast<size_t>(phase);
        if (i >= count)
            break;
        if (!wrapAt.empty() && i >= wrapAt.front()) {
            wrapAt.erase(wrapAt.begin());
            wraps.push_back(done);
            played = 0;
        }
        if (step == 1.0) {
            // Same rate: plain copy of whole frames up to the next wrap or the buffer's end.
            size_t stop = wrapAt.empty() ? count : wrapAt.front();
            size_t n = std::min<size_t>(stop - i, static_cast<size_t>(want - done));
            if (n == 0)
                break;
            std::copy(buf.begin() + 2 * i, buf.begin() + 2 * (i + n), out + 2 * done);
            phase += static_cast<double>(n);
            done += static_cast<int>(n);
            played += static_cast<int64_t>(n);
            continue;
        }
        float a = static_cast<float>(phase - static_cast<double>(i));
        const float* f0 = buf.data() + 2 * i;
        const float* f1 = i + 1 < count ? f0 + 2 : f0;
        out[2 * done] = f0[0] + (f1[0] - f0[0]) * a;
        out[2 * done + 1] = f0[1] + (f1[1] - f0[1]) * a;
        ++done;
        double next = phase + step;
        played += static_cast<int64_t>(next) - static_cast<int64_t>(phase);
        phase = next;
    }
    return done;
}
