#include "platform/audio/TMixer.h"

#include <algorithm>
#include <atomic>

#include "platform/audio/TOggSource.h"

enum class EStreamState { Stopped, Playing, Paused };

struct TMixer::TStream {
    // The file's format, fixed once the stream is made.
    int channels = 0;
    long sourceRate = 0;
    int64_t totalFrames = 0;
    // The decoder, used only under its own lock.
    std::mutex decoder;
    std::unique_ptr<TOggSource> source;
    // Source frames heard since the last wrap or restart, as of the last block.
    std::atomic<int64_t> position{0};

    // Under the mixer's lock.
    EStreamState state = EStreamState::Stopped;
    bool loop = false;
    float volume = 1.0f;
    float target = 1.0f;
    float slideStep = 0.0f;
    int64_t slideLeft = 0;  // frames
    TAudioEndProc proc = nullptr;
    void* user = nullptr;
    // Raised by every play, stop and pause, and by every change of procedure:
    // what a block found out about an older state must not undo a newer one.
    unsigned stateVersion = 0;
    unsigned procVersion = 0;
    bool mixing = false;  // a block is decoding it now
};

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
    DeleteRetired();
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
    s->channels = source->Channels();
    s->sourceRate = source->Rate();
    s->totalFrames = source->TotalFrames();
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
        std::erase_if(notices, [stream](const TNotice& n) { return n.stream == stream; });
        if (it->second->mixing)
            retired.push_back(std::move(it->second));
        else
            gone = std::move(it->second);
        streams.erase(it);
    }
    // Closing the file happens here, outside the lock.
    gone.reset();
    DeleteRetired();
}

void TMixer::DeleteRetired()
{
    std::vector<std::unique_ptr<TStream>> done;
    {
        std::lock_guard<std::mutex> guard(mutex);
        for (auto& s : retired)
            if (!s->mixing)
                done.push_back(std::move(s));
        std::erase(retired, nullptr);
    }
}

void TMixer::PlayStream(TAudioStream stream, bool restart)
{
    TStream* s;
    {
        std::lock_guard<std::mutex> guard(mutex);
        s = Find(stream);
    }
    // Streams are only freed by this thread, so s stays valid. The seek waits
    // at most for one block's decoding of this stream; the mixer, finding the
    // decoder busy, leaves the stream silent for a block instead of waiting.
    if (s && restart) {
        std::lock_guard<std::mutex> decoding(s->decoder);
        s->source->Rewind();
        s->position = 0;
    }
    std::lock_guard<std::mutex> guard(mutex);
    if (s) {
        s->state = EStreamState::Playing;
        ++s->stateVersion;
    }
}

void TMixer::StopStream(TAudioStream stream)
{
    std::lock_guard<std::mutex> guard(mutex);
    if (TStream* s = Find(stream)) {
        s->state = EStreamState::Stopped;
        ++s->stateVersion;
    }
}

void TMixer::PauseStream(TAudioStream stream)
{
    std::lock_guard<std::mutex> guard(mutex);
    if (TStream* s = Find(stream); s && s->state == EStreamState::Playing) {
        s->state = EStreamState::Paused;
        ++s->stateVersion;
    }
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
    return s ? s->totalFrames * s->channels * 2 : -1;
}

int64_t TMixer::GetPositionBytes(TAudioStream stream)
{
    std::lock_guard<std::mutex> guard(mutex);
    TStream* s = Find(stream);
    return s ? s->position.load() * s->channels * 2 : -1;
}

double TMixer::BytesToSeconds(TAudioStream stream, int64_t bytes)
{
    std::lock_guard<std::mutex> guard(mutex);
    TStream* s = Find(stream);
    if (!s || bytes < 0)
        return -1.0;
    return static_cast<double>(bytes) / (2.0 * s->channels * static_cast<double>(s->sourceRate));
}

int64_t TMixer::SecondsToBytes(TAudioStream stream, double seconds)
{
    std::lock_guard<std::mutex> guard(mutex);
    TStream* s = Find(stream);
    if (!s || seconds < 0)
        return -1;
    return static_cast<int64_t>(seconds * static_cast<double>(s->sourceRate)) * s->channels * 2;
}

void TMixer::SetEndProc(TAudioStream stream, TAudioEndProc proc, void* user)
{
    std::lock_guard<std::mutex> guard(mutex);
    TStream* s = Find(stream);
    if (!s)
        return;
    s->proc = proc;
    s->user = user;
    ++s->procVersion;
    // Notices queued for the old procedure must not reach the new one.
    std::erase_if(notices, [stream](const TNotice& n) { return n.stream == stream; });
}

void TMixer::DeliverNotices()
{
    DeleteRetired();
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

void TMixer::MixJob(TJob& job, size_t index, float* out, int frames)
{
    TStream& s = *job.stream;
    // A restart is seeking this stream: it stays silent for this block.
    std::unique_lock<std::mutex> decoding(s.decoder, std::try_to_lock);
    if (!decoding.owns_lock())
        return;
    wraps.clear();
    int got = s.source->Render(scratch.data(), frames, job.loop, wraps);
    s.position = s.source->PlayedFrames();
    decoding.unlock();

    const float* in = scratch.data();
    float volume = job.volume;
    int64_t left = job.slideLeft;
    int i = 0;
    // The slide runs per frame; a steady volume is one multiply-add loop.
    for (; i < got && left > 0; ++i) {
        volume += job.slideStep;
        if (--left == 0)
            volume = job.target;
        out[2 * i] += in[2 * i] * volume;
        out[2 * i + 1] += in[2 * i + 1] * volume;
    }
    for (int k = 2 * i; k < 2 * got; ++k)
        out[k] += in[k] * volume;
    if (got < frames) {
        job.ended = true;
        wraps.push_back(got);
    }
    for (int offset : wraps)
        block.push_back({offset, index});
}

void TMixer::Mix(float* out, int frames)
{
    std::fill(out, out + 2 * frames, 0.0f);
    if (scratch.size() < static_cast<size_t>(2 * frames))
        scratch.resize(2 * frames);
    jobs.clear();
    block.clear();
    {
        // The block's work is taken under the lock; the stored volumes move on
        // by the whole block at once (the frames below follow them one by one).
        std::lock_guard<std::mutex> guard(mutex);
        for (auto& [handle, s] : streams) {
            if (s->state == EStreamState::Playing) {
                jobs.push_back({handle, s.get(), s->loop, s->volume, s->target, s->slideStep, s->slideLeft,
                                s->stateVersion, s->procVersion, false});
                s->mixing = true;
            }
            AdvanceSlide(*s, frames);
        }
    }
    for (size_t i = 0; i < jobs.size(); ++i)
        MixJob(jobs[i], i, out, frames);
    FinishBlock(frames);
}

void TMixer::FinishBlock(int frames)
{
    // Notices of one block go out in the order they were heard.
    std::stable_sort(block.begin(), block.end(),
                     [](const TBlockNotice& a, const TBlockNotice& b) { return a.offset < b.offset; });
    std::lock_guard<std::mutex> guard(mutex);
    for (const TBlockNotice& b : block) {
        const TJob& job = jobs[b.job];
        TStream* s = Find(job.handle);
        // Freed streams and replaced procedures lose what they had coming.
        if (s == job.stream && s->proc && s->procVersion == job.procVersion)
            notices.push_back({job.handle, s->proc, s->user});
    }
    for (const TJob& job : jobs) {
        job.stream->mixing = false;
        if (job.ended && job.stream->stateVersion == job.stateVersion)
            job.stream->state = EStreamState::Stopped;
    }
    mixed += frames;
}
