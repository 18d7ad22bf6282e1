#include "platform/audio/TMixer.h"

#include <algorithm>

#include "platform/audio/TOggSource.h"

enum class EStreamState { Stopped, Playing, Paused };

struct TMixer::TStream {
    std::unique_ptr<TOggSource> source;
    EStreamState state = EStreamState::Stopped;
    bool loop = false;
    float volume = 1.0f;
    float target = 1.0f;
    float slideStep = 0.0f;
    int64_t slideLeft = 0;  // frames
    TAudioEndProc proc = nullptr;
    void* user = nullptr;
    int blockEnds = 0;  // ends and wraps met in the block being mixed
};

namespace {
struct TBlockNotice {
    int offset;
    TAudioStream stream;
};
} // namespace

TMixer::TMixer(int outputRate) : rate(outputRate > 0 ? outputRate : 44100) {}

TMixer::~TMixer() = default;

bool TMixer::Start(int frequency)
{
    std::lock_guard<std::mutex> guard(mutex);
    if (frequency > 0 && streams.empty())
        rate = frequency;
    return true;
}

TMixer::TStream* TMixer::Find(TAudioStream stream)
{
    auto it = streams.find(stream);
    return it == streams.end() ? nullptr : it->second.get();
}

TAudioStream TMixer::CreateStream(const std::string& path)
{
    // Opening reads the file's headers: done outside the lock so that mixing never waits on the disk.
    auto source = std::make_unique<TOggSource>();
    int outputRate;
    {
        std::lock_guard<std::mutex> guard(mutex);
        outputRate = rate;
    }
    if (!source->Open(path, outputRate))
        return 0;
    auto s = std::make_unique<TStream>();
    s->source = std::move(source);
    std::lock_guard<std::mutex> guard(mutex);
    TAudioStream handle = nextHandle++;
    if (nextHandle == 0)
        nextHandle = 1;
    streams[handle] = std::move(s);
    return handle;
}

void TMixer::FreeStream(TAudioStream stream)
{
    std::unique_ptr<TStream> gone;
    {
        std::lock_guard<std::mutex> guard(mutex);
        auto it = streams.find(stream);
        if (it == streams.end())
            return;
        gone = std::move(it->second);
        streams.erase(it);
        std::erase_if(notices, [stream](const TNotice& n) { return n.stream == stream; });
    }
}

void TMixer::PlayStream(TAudioStream stream, bool restart)
{
    std::lock_guard<std::mutex> guard(mutex);
    if (TStream* s = Find(stream)) {
        if (restart)
            s->source->Rewind();
        s->state = EStreamState::Playing;
    }
}

void TMixer::StopStream(TAudioStream stream)
{
    std::lock_guard<std::mutex> guard(mutex);
    if (TStream* s = Find(stream))
        s->state = EStreamState::Stopped;
}

void TMixer::PauseStream(TAudioStream stream)
{
    std::lock_guard<std::mutex> guard(mutex);
    if (TStream* s = Find(stream); s && s->state == EStreamState::Playing)
        s->state = EStreamState::Paused;
}

void TMixer::SetStreamLoop(TAudioStream stream, bool loop)
{
    std::lock_guard<std::mutex> guard(mutex);
    if (TStream* s = Find(stream))
        s->loop = loop;
}

void TMixer::SlideVolume(TAudioStream stream, float volume, int ms)
{
    std::lock_guard<std::mutex> guard(mutex);
    TStream* s = Find(stream);
    if (!s)
        return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    int64_t frames = ms > 0 ? static_cast<int64_t>(ms) * rate / 1000 : 0;
    // A step of a millisecond or less (a volume set at once, without a click)
    // counts as done when the next slide starts: the main thread makes its
    // calls far quicker than the mixer pulls frames.
    if (s->slideLeft > 0 && s->slideLeft <= rate / 1000)
        s->volume = s->target;
    s->target = volume;
    if (frames <= 0) {
        s->volume = volume;
        s->slideLeft = 0;
        return;
    }
    s->slideLeft = frames;
    s->slideStep = (volume - s->volume) / static_cast<float>(frames);
}

bool TMixer::IsSliding(TAudioStream stream)
{
    std::lock_guard<std::mutex> guard(mutex);
    TStream* s = Find(stream);
    return s && s->slideLeft > 0;
}

float TMixer::GetVolume(TAudioStream stream)
{
    std::lock_guard<std::mutex> guard(mutex);
    TStream* s = Find(stream);
    return s ? s->volume : 0.0f;
}

int64_t TMixer::GetLengthBytes(TAudioStream stream)
{
    std::lock_guard<std::mutex> guard(mutex);
    TStream* s = Find(stream);
    return s ? s->source->TotalFrames() * s->source->Channels() * 2 : -1;
}

int64_t TMixer::GetPositionBytes(TAudioStream stream)
{
    std::lock_guard<std::mutex> guard(mutex);
    TStream* s = Find(stream);
    return s ? s->source->PlayedFrames() * s->source->Channels() * 2 : -1;
}

double TMixer::BytesToSeconds(TAudioStream stream, int64_t bytes)
{
    std::lock_guard<std::mutex> guard(mutex);
    TStream* s = Find(stream);
    if (!s || bytes < 0)
        return -1.0;
    return static_cast<double>(bytes) / (2.0 * s->source->Channels() * static_cast<double>(s->source->Rate()));
}

int64_t TMixer::SecondsToBytes(TAudioStream stream, double seconds)
{
    std::lock_guard<std::mutex> guard(mutex);
    TStream* s = Find(stream);
    if (!s || seconds < 0)
        return -1;
    return static_cast<int64_t>(seconds * static_cast<double>(s->source->Rate())) * s->source->Channels() * 2;
}

void TMixer::SetEndProc(TAudioStream stream, TAudioEndProc proc, void* user)
{
    std::lock_guard<std::mutex> guard(mutex);
    TStream* s = Find(stream);
    if (!s)
        return;
    s->proc = proc;
    s->user = user;
    // Notices queued for the old procedure must not reach the new one.
    std::erase_if(notices, [stream](const TNotice& n) { return n.stream == stream; });
}

void TMixer::DeliverNotices()
{
    size_t pending;
    {
        std::lock_guard<std::mutex> guard(mutex);
        pending = notices.size();
    }
    // One at a time and without the lock: a procedure may free streams, whose
    // later notices are then dropped from the queue before they are reached.
    for (size_t i = 0; i < pending; ++i) {
        TNotice n;
        {
            std::lock_guard<std::mutex> guard(mutex);
            if (notices.empty())
                return;
            n = notices.front();
            notices.pop_front();
        }
        n.proc(n.user);
    }
}

int64_t TMixer::MixedFrames() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return mixed;
}

bool TMixer::IsPlaying(TAudioStream stream)
{
    std::lock_guard<std::mutex> guard(mutex);
    TStream* s = Find(stream);
    return s && s->state == EStreamState::Playing;
}

int TMixer::StreamCount()
{
    std::lock_guard<std::mutex> guard(mutex);
    return static_cast<int>(streams.size());
}

void TMixer::AdvanceSlide(TStream& s, int frames)
{
    if (s.slideLeft <= 0)
        return;
    if (s.slideLeft <= frames) {
        s.volume = s.target;
        s.slideLeft = 0;
        return;
    }
    s.volume += s.slideStep * static_cast<float>(frames);
    s.slideLeft -= frames;
}

void TMixer::MixStream(TStream& s, float* out, int frames)
{
    s.blockEnds = 0;
    if (s.state != EStreamState::Playing) {
        AdvanceSlide(s, frames);
        return;
    }
    wraps.clear();
    int got = s.source->Render(scratch.data(), frames, s.loop, wraps);
    const float* in = scratch.data();
    int i = 0;
    // The slide runs per frame; a steady volume is one multiply-add loop.
    for (; i < got && s.slideLeft > 0; ++i) {
        s.volume += s.slideStep;
        if (--s.slideLeft == 0)
            s.volume = s.target;
        out[2 * i] += in[2 * i] * s.volume;
        out[2 * i + 1] += in[2 * i + 1] * s.volume;
    }
    const float v = s.volume;
    for (int k = 2 * i; k < 2 * got; ++k)
        out[k] += in[k] * v;
    AdvanceSlide(s, frames - got);
    s.blockEnds = static_cast<int>(wraps.size());
    if (got < frames) {
        s.state = EStreamState::Stopped;
        wraps.push_back(got);
        ++s.blockEnds;
    }
}

void TMixer::Mix(float* out, int frames)
{
    std::fill(out, out + 2 * frames, 0.0f);
    std::lock_guard<std::mutex> guard(mutex);
    if (scratch.size() < static_cast<size_t>(2 * frames))
        scratch.resize(2 * frames);
    std::vector<TBlockNotice> block;
    for (auto& [handle, s] : streams) {
        MixStream(*s, out, frames);
        if (s->blockEnds > 0 && s->proc) {
            for (int offset : wraps)
                block.push_back({offset, handle});
        }
    }
    // Notices of one block go out in the order they were heard.
    std::stable_sort(block.begin(), block.end(),
                     [](const TBlockNotice& a, const TBlockNotice& b) { return a.offset < b.offset; });
    for (const TBlockNotice& b : block) {
        TStream* s = streams[b.stream].get();
        notices.push_back({b.stream, s->proc, s->user});
    }
    mixed += frames;
}
