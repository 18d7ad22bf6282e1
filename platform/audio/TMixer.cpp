#include "platform/audio/TMixer.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/audio/TOggSource.h"

enum class EStreamState { Stopped, Playing, Paused };

namespace {
// Decoded frames kept per stream: about 370 ms at 44100 Hz, a power of two;
// the worker, an ordinary thread, may be kept waiting on a busy machine while
// the audio thread is not.
constexpr int64_t kRingFrames = 16384;
// How far a stream is decoded before it is first heard: a stream that does
// not play yet, and a restart before it is told done. Four blocks of the
// device, so that a worker held up by other load on the machine right after
// a restart does not leave the stream dry one block later.
constexpr int64_t kStartFrames = 4096;
// Kept free while the ring is filled, so that a restart can put the first
// frames of the file there at once, beside frames the audio thread may still
// be reading.
constexpr int64_t kHeadroom = kStartFrames;
// Frames decoded at a time, one stream after the other.
constexpr int kChunk = 1024;
// Pass starts (wraps) waiting in a ring; a power of two.
constexpr int64_t kMarks = 64;
// Notices queued, and streams and notices of one block, before their lists
// must grow (on the audio thread).
constexpr size_t kNoticeRoom = 256;
// How long a block tries to take the mixer's lock before it waits for it.
constexpr auto kLockSpin = std::chrono::microseconds(20);
// The worker looks again at least this often, even if no one woke it.
constexpr auto kWorkerPoll = std::chrono::milliseconds(10);
// An end of the file as the decoder saw it, and as the mixer claimed it.
constexpr int64_t kNoEnd = -1;
constexpr int64_t kEndHeard = -2;
} // namespace

struct TMixer::TStream {
    // The file's format, fixed once the stream is made.
    int channels = 0;
    long sourceRate = 0;
    int64_t totalFrames = 0;
    double step = 1.0;  // source frames per output frame

    // The decoder side, used only under `decoder` (by the worker, or by Mix
    // when there is none).
    std::mutex decoder;
    std::unique_ptr<TOggSource> source;
    bool sourceEnded = false;

    // The ring of decoded frames. Positions count frames since the stream was
    // made; the decoder writes at `written`, the mixer reads at `read`.
    std::vector<float> ring = std::vector<float>(2 * kRingFrames);
    std::atomic<int64_t> written{0}, read{0};
    // Positions where a new pass of a looping file begins.
    int64_t marks[kMarks] = {};
    std::atomic<int64_t> marksWritten{0}, marksRead{0};
    // Where the file ended (kNoEnd while it goes on, kEndHeard once mixed).
    std::atomic<int64_t> endAt{kNoEnd};
    // A restart: asked by the main thread, done by the decoder, which then
    // writes from `skipTo` on; what lies before it is of the old pass.
    std::atomic<unsigned> seekAsked{0}, seekDone{0};
    std::atomic<int64_t> skipTo{0};
    std::atomic<bool> loop{false};
    // Playing or paused: decoded as far ahead as the ring goes.
    std::atomic<bool> heard{false};

    // Only Mix touches these.
    unsigned seekSeen = 0;
    int64_t passFrames = 0;  // output frames since the last wrap or restart
    // Source frames heard since the last wrap or restart, as of the last block.
    std::atomic<int64_t> position{0};

    // Under the mixer's lock.
    EStreamState state = EStreamState::Stopped;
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
    bool mixing = false;   // a block is reading it now
    bool decoding = false;  // the worker is decoding it now
};

TMixer::TMixer(int outputRate) : rate(outputRate > 0 ? outputRate : 44100)
{
    // Room for the notices of many blocks and for a block's work, so that
    // the audio thread allocates nothing while the main thread keeps up.
    notices.reserve(kNoticeRoom);
    jobs.reserve(kNoticeRoom);
    block.reserve(kNoticeRoom);
}

TMixer::~TMixer() { StopDecodeAhead(); }

void TMixer::StartDecodeAhead()
{
    std::lock_guard<std::mutex> guard(workerMutex);
    if (workerRunning)
        return;
    quit = false;
    workerRunning = true;
    worker = std::thread([this] { DecodeAhead(); });
}

void TMixer::StopDecodeAhead()
{
    {
        std::lock_guard<std::mutex> guard(workerMutex);
        if (!workerRunning)
            return;
        quit = true;
    }
    wakeWorker.notify_one();
    worker.join();
    workerRunning = false;
}

void TMixer::DecodeAheadNow()
{
    aheadByHand = true;
    std::vector<float> pcm;
    std::vector<int> wrapOffsets;
    std::vector<TStream*> work;
    while (DecodeRound(pcm, wrapOffsets, work)) {
    }
    DeleteRetired();
}

void TMixer::DecodeAheadOnce()
{
    aheadByHand = true;
    std::vector<float> pcm;
    std::vector<int> wrapOffsets;
    std::vector<TStream*> work;
    DecodeRound(pcm, wrapOffsets, work);
    DeleteRetired();
}

bool TMixer::DecodeRound(std::vector<float>& pcm, std::vector<int>& wrapOffsets, std::vector<TStream*>& work)
{
    {
        std::lock_guard<TPiMutex> guard(mutex);
        work.clear();
        for (auto& [handle, s] : streams) {
            s->decoding = true;
            work.push_back(s.get());
        }
    }
    // One piece of each stream per round, so that a long file never starves
    // the others.
    bool busy = false;
    for (TStream* s : work) {
        std::lock_guard<std::mutex> decoding(s->decoder);
        busy = Decode(*s, pcm, wrapOffsets) || busy;
    }
    std::lock_guard<TPiMutex> guard(mutex);
    for (TStream* s : work)
        s->decoding = false;
    return busy;
}

void TMixer::DecodeAhead()
{
    std::vector<float> pcm;
    std::vector<int> wrapOffsets;
    std::vector<TStream*> work;
    while (!quit) {
        if (DecodeRound(pcm, wrapOffsets, work))
            continue;
        std::unique_lock<std::mutex> idle(workerMutex);
        wakeWorker.wait_for(idle, kWorkerPoll, [this] { return quit || wake; });
        wake = false;
    }
}

bool TMixer::Decode(TStream& s, std::vector<float>& pcm, std::vector<int>& wrapOffsets)
{
    unsigned asked = s.seekAsked.load(std::memory_order_acquire);
    if (asked == s.seekDone.load(std::memory_order_relaxed))
        return DecodePiece(s, pcm, wrapOffsets);
    s.source->Rewind();
    s.sourceEnded = false;
    s.skipTo.store(s.written.load(std::memory_order_relaxed), std::memory_order_relaxed);
    s.endAt.store(kNoEnd, std::memory_order_relaxed);
    // The restart is told done with the file's first blocks already there, so
    // that the blocks that first play it are not cut short while the worker
    // is kept from its next round.
    while (s.written.load(std::memory_order_relaxed) - s.skipTo.load(std::memory_order_relaxed) < kStartFrames &&
           DecodePiece(s, pcm, wrapOffsets)) {
    }
    s.seekDone.store(asked, std::memory_order_release);
    return true;
}

bool TMixer::DecodePiece(TStream& s, std::vector<float>& pcm, std::vector<int>& wrapOffsets)
{
    bool worked = false;
    int64_t w = s.written.load(std::memory_order_relaxed);
    int64_t r = s.read.load(std::memory_order_acquire);
    int64_t mw = s.marksWritten.load(std::memory_order_relaxed);
    int64_t marksFree = kMarks - (mw - s.marksRead.load(std::memory_order_acquire));
    if (marksFree < 2)
        return worked;
    // Until the mixer has seen a restart, the old frames it may be reading stay
    // untouched; the new ones go into the headroom.
    int64_t limit = r < s.skipTo.load(std::memory_order_relaxed) ? kRingFrames : kRingFrames - kHeadroom;
    if (!s.heard.load(std::memory_order_relaxed))
        limit = std::min(limit, kStartFrames);
    int64_t room = limit - (w - r);
    if (room <= 0)
        return worked;
    if (s.sourceEnded) {
        // Looping was switched on before the mixer reached the end: the file
        // goes on with its next pass there instead.
        int64_t end = w;
        if (!s.loop.load(std::memory_order_relaxed) ||
            !s.endAt.compare_exchange_strong(end, kNoEnd, std::memory_order_acq_rel))
            return worked;
        s.source->Rewind();
        s.sourceEnded = false;
        s.marks[mw % kMarks] = w;
        s.marksWritten.store(++mw, std::memory_order_release);
        --marksFree;
    }
    // However short a looping file, the wraps of one piece fit the marks left.
    bool loop = s.loop.load(std::memory_order_relaxed);
    int64_t pass = std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(s.totalFrames) / s.step));
    int64_t cap = loop ? (marksFree - 1) * pass : kChunk;
    int n = static_cast<int>(std::min({room, static_cast<int64_t>(kChunk), cap}));
    if (pcm.size() < static_cast<size_t>(2 * n))
        pcm.resize(2 * static_cast<size_t>(n));
    wrapOffsets.clear();
    int got = s.source->Render(pcm.data(), n, loop, wrapOffsets);
    int64_t at = w % kRingFrames;
    int64_t first = std::min<int64_t>(got, kRingFrames - at);
    std::copy(pcm.begin(), pcm.begin() + 2 * first, s.ring.begin() + 2 * at);
    std::copy(pcm.begin() + 2 * first, pcm.begin() + 2 * got, s.ring.begin());
    for (int offset : wrapOffsets)
        s.marks[mw++ % kMarks] = w + offset;
    s.marksWritten.store(mw, std::memory_order_release);
    if (got < n) {
        s.sourceEnded = true;
        s.endAt.store(w + got, std::memory_order_release);
    }
    s.written.store(w + got, std::memory_order_release);
    return worked || got > 0;
}

bool TMixer::Start(int frequency)
{
    std::lock_guard<TPiMutex> guard(mutex);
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
        std::lock_guard<TPiMutex> guard(mutex);
        outputRate = rate;
    }
    if (!source->Open(path, outputRate))
        return 0;
    auto s = std::make_unique<TStream>();
    s->channels = source->Channels();
    s->sourceRate = source->Rate();
    s->totalFrames = source->TotalFrames();
    s->step = static_cast<double>(s->sourceRate) / outputRate;
    s->source = std::move(source);
    // A sound is often played the moment it is made: when Mix does not decode,
    // the stream's first blocks are decoded here, by the caller that opened
    // it, so that it is heard from the next block on, however long the worker
    // is kept from it.
    if (!MixDecodes()) {
        std::vector<float> pcm;
        std::vector<int> wrapOffsets;
        while (DecodePiece(*s, pcm, wrapOffsets)) {
        }
    }
    TAudioStream handle;
    {
        std::lock_guard<TPiMutex> guard(mutex);
        handle = nextHandle++;
        if (nextHandle == 0)
            nextHandle = 1;
        streams[handle] = std::move(s);
    }
    WakeWorker();
    return handle;
}

void TMixer::FreeStream(TAudioStream stream)
{
    std::unique_ptr<TStream> gone;
    {
        std::lock_guard<TPiMutex> guard(mutex);
        auto it = streams.find(stream);
        if (it == streams.end())
            return;
        std::erase_if(notices, [stream](const TNotice& n) { return n.stream == stream; });
        if (it->second->mixing || it->second->decoding)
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
        std::lock_guard<TPiMutex> guard(mutex);
        for (auto& s : retired)
            if (!s->mixing && !s->decoding)
                done.push_back(std::move(s));
        std::erase(retired, nullptr);
    }
}

void TMixer::PlayStream(TAudioStream stream, bool restart)
{
    {
        std::lock_guard<TPiMutex> guard(mutex);
        TStream* s = Find(stream);
        if (!s)
            return;
        // The seek itself is the decoder's: the stream stays silent until the
        // file's first frames are buffered.
        if (restart) {
            s->seekAsked.fetch_add(1, std::memory_order_release);
            s->position = 0;
        }
        s->state = EStreamState::Playing;
        s->heard.store(true, std::memory_order_relaxed);
        ++s->stateVersion;
    }
    WakeWorker();
}

void TMixer::StopStream(TAudioStream stream)
{
    std::lock_guard<TPiMutex> guard(mutex);
    if (TStream* s = Find(stream)) {
        s->state = EStreamState::Stopped;
        s->heard.store(false, std::memory_order_relaxed);
        ++s->stateVersion;
    }
}

void TMixer::PauseStream(TAudioStream stream)
{
    std::lock_guard<TPiMutex> guard(mutex);
    if (TStream* s = Find(stream); s && s->state == EStreamState::Playing) {
        s->state = EStreamState::Paused;
        ++s->stateVersion;
    }
}

void TMixer::SetStreamLoop(TAudioStream stream, bool loop)
{
    std::lock_guard<TPiMutex> guard(mutex);
    if (TStream* s = Find(stream))
        s->loop.store(loop, std::memory_order_relaxed);
}

void TMixer::SlideVolume(TAudioStream stream, float volume, int ms)
{
    std::lock_guard<TPiMutex> guard(mutex);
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
    std::lock_guard<TPiMutex> guard(mutex);
    TStream* s = Find(stream);
    return s && s->slideLeft > 0;
}

float TMixer::GetVolume(TAudioStream stream)
{
    std::lock_guard<TPiMutex> guard(mutex);
    TStream* s = Find(stream);
    return s ? s->volume : 0.0f;
}

int64_t TMixer::GetLengthBytes(TAudioStream stream)
{
    std::lock_guard<TPiMutex> guard(mutex);
    TStream* s = Find(stream);
    return s ? s->totalFrames * s->channels * 2 : -1;
}

int64_t TMixer::GetPositionBytes(TAudioStream stream)
{
    std::lock_guard<TPiMutex> guard(mutex);
    TStream* s = Find(stream);
    return s ? s->position.load() * s->channels * 2 : -1;
}

double TMixer::BytesToSeconds(TAudioStream stream, int64_t bytes)
{
    std::lock_guard<TPiMutex> guard(mutex);
    TStream* s = Find(stream);
    if (!s || bytes < 0)
        return -1.0;
    return static_cast<double>(bytes) / (2.0 * s->channels * static_cast<double>(s->sourceRate));
}

int64_t TMixer::SecondsToBytes(TAudioStream stream, double seconds)
{
    std::lock_guard<TPiMutex> guard(mutex);
    TStream* s = Find(stream);
    if (!s || seconds < 0)
        return -1;
    return static_cast<int64_t>(seconds * static_cast<double>(s->sourceRate)) * s->channels * 2;
}

void TMixer::SetEndProc(TAudioStream stream, TAudioEndProc proc, void* user)
{
    std::lock_guard<TPiMutex> guard(mutex);
    TStream* s = Find(stream);
    if (!s)
        return;
    s->proc = proc;
    s->user = user;
    ++s->procVersion;
    // Notices queued for the old procedure must not reach the new one.
    std::erase_if(notices, [stream](const TNotice& n) { return n.stream == stream; });
}

size_t TMixer::DeliverNotices()
{
    DeleteRetired();
    size_t pending, delivered = 0;
    {
        std::lock_guard<TPiMutex> guard(mutex);
        pending = notices.size();
    }
    // One at a time and without the lock: a procedure may free streams, whose
    // later notices are then dropped from the queue before they are reached.
    for (size_t i = 0; i < pending; ++i) {
        TNotice n;
        {
            std::lock_guard<TPiMutex> guard(mutex);
            if (notices.empty())
                return delivered;
            n = notices.front();
            notices.erase(notices.begin());
        }
        n.proc(n.user);
        ++delivered;
    }
    return delivered;
}

int64_t TMixer::MixedFrames() const
{
    std::lock_guard<TPiMutex> guard(mutex);
    return mixed;
}

bool TMixer::IsPlaying(TAudioStream stream)
{
    std::lock_guard<TPiMutex> guard(mutex);
    TStream* s = Find(stream);
    return s && s->state == EStreamState::Playing;
}

int64_t TMixer::BufferedFrames(TAudioStream stream)
{
    std::lock_guard<TPiMutex> guard(mutex);
    TStream* s = Find(stream);
    if (!s || s->seekDone.load(std::memory_order_acquire) != s->seekAsked.load(std::memory_order_relaxed))
        return 0;
    int64_t from = std::max(s->read.load(std::memory_order_acquire), s->skipTo.load(std::memory_order_relaxed));
    return std::max<int64_t>(0, s->written.load(std::memory_order_acquire) - from);
}

int TMixer::StreamCount()
{
    std::lock_guard<TPiMutex> guard(mutex);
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

void TMixer::WakeWorker()
{
    if (!workerRunning.load(std::memory_order_relaxed))
        return;
    wake = true;
    wakeWorker.notify_one();
}

bool TMixer::MixDecodes() const
{
    return !workerRunning.load(std::memory_order_relaxed) && !aheadByHand.load(std::memory_order_relaxed);
}

bool TMixer::DecodeInline(TStream& s)
{
    if (!MixDecodes())
        return false;
    std::unique_lock<std::mutex> decoding(s.decoder, std::try_to_lock);
    return decoding.owns_lock() && Decode(s, scratch, wraps);
}

namespace {
// Adds n frames read from the ring at `from` with the job's volume, which moves
// on per frame while a slide runs; a steady volume is one multiply-add loop.
void AddFrames(const std::vector<float>& ring, int64_t from, int64_t n, float* out, float& volume, int64_t& left,
               float step, float target)
{
    int64_t done = 0;
    while (done < n) {
        int64_t at = (from + done) % kRingFrames;
        int64_t piece = std::min(n - done, kRingFrames - at);
        const float* in = ring.data() + 2 * at;
        float* o = out + 2 * done;
        int64_t i = 0;
        for (; i < piece && left > 0; ++i) {
            volume += step;
            if (--left == 0)
                volume = target;
            o[2 * i] += in[2 * i] * volume;
            o[2 * i + 1] += in[2 * i + 1] * volume;
        }
        for (int64_t k = 2 * i; k < 2 * piece; ++k)
            o[k] += in[k] * volume;
        done += piece;
    }
}
} // namespace

void TMixer::SkipRestarted(TStream& s, unsigned done)
{
    if (s.seekSeen == done)
        return;
    s.seekSeen = done;
    s.passFrames = 0;
    int64_t skip = s.skipTo.load(std::memory_order_relaxed);
    int64_t mr = s.marksRead.load(std::memory_order_relaxed);
    int64_t mw = s.marksWritten.load(std::memory_order_acquire);
    while (mr < mw && s.marks[mr % kMarks] < skip)
        ++mr;
    s.marksRead.store(mr, std::memory_order_release);
    if (s.read.load(std::memory_order_relaxed) < skip)
        s.read.store(skip, std::memory_order_release);
}

void TMixer::MixJob(TJob& job, size_t index, float* out, int frames)
{
    TStream& s = *job.stream;
    unsigned done = s.seekDone.load(std::memory_order_acquire);
    if (done != job.seekAsked && DecodeInline(s))
        done = s.seekDone.load(std::memory_order_acquire);
    // A restart not yet done by the decoder: silent for this block.
    if (done != job.seekAsked)
        return;
    SkipRestarted(s, done);
    int64_t r = s.read.load(std::memory_order_relaxed);
    int64_t mr = s.marksRead.load(std::memory_order_relaxed);
    float volume = job.volume;
    int64_t left = job.slideLeft;
    int got = 0;
    bool ended = false;
    while (got < frames) {
        int64_t w = s.written.load(std::memory_order_acquire);
        if (r == w) {
            // Decoding in the block: the decoder sees how far it has been read.
            s.marksRead.store(mr, std::memory_order_release);
            s.read.store(r, std::memory_order_release);
            if (DecodeInline(s))
                continue;
            break;
        }
        int64_t n = std::min<int64_t>(w - r, frames - got);
        // Marks behind the read position belong to a pass a restart cut short.
        int64_t mw = s.marksWritten.load(std::memory_order_acquire);
        while (mr < mw && s.marks[mr % kMarks] < r)
            ++mr;
        if (mr < mw && s.marks[mr % kMarks] < r + n) {
            int64_t mark = s.marks[mr % kMarks];
            if (mark == r) {
                ++mr;
                // Looping was switched off meanwhile: the file ends with this pass.
                if (!job.loop) {
                    ended = true;
                    break;
                }
                block.push_back({got, index});
                s.passFrames = 0;
                continue;
            }
            n = mark - r;
        }
        AddFrames(s.ring, r, n, out + 2 * got, volume, left, job.slideStep, job.target);
        r += n;
        got += static_cast<int>(n);
        s.passFrames += n;
    }
    if (!ended && got < frames) {
        int64_t end = s.endAt.load(std::memory_order_acquire);
        if (end == r && s.endAt.compare_exchange_strong(end, kEndHeard, std::memory_order_acq_rel))
            ended = true;
        else
            underruns.fetch_add(1, std::memory_order_relaxed);
    }
    s.marksRead.store(mr, std::memory_order_release);
    s.read.store(r, std::memory_order_release);
    s.position = static_cast<int64_t>(static_cast<double>(s.passFrames) * s.step);
    if (ended) {
        job.ended = true;
        block.push_back({got, index});
    }
}

std::unique_lock<TPiMutex> TMixer::LockForBlock()
{
    // The other threads hold the lock for a few hundred nanoseconds: the block
    // tries again for a few microseconds before it waits in the kernel, whose
    // lock hand-over (priority inheritance) can last milliseconds when the
    // machine takes a processor away meanwhile.
    auto until = std::chrono::steady_clock::now() + kLockSpin;
    do {
        if (mutex.try_lock())
            return std::unique_lock<TPiMutex>(mutex, std::adopt_lock);
    } while (std::chrono::steady_clock::now() < until);
    lockWaits.fetch_add(1, std::memory_order_relaxed);
    return std::unique_lock<TPiMutex>(mutex);
}

void TMixer::Mix(float* out, int frames)
{
    std::fill(out, out + 2 * frames, 0.0f);
    jobs.clear();
    block.clear();
    {
        // The block's work is taken under the lock; the stored volumes move on
        // by the whole block at once (the frames below follow them one by one).
        std::unique_lock<TPiMutex> guard = LockForBlock();
        for (auto& [handle, s] : streams) {
            if (s->state == EStreamState::Playing) {
                jobs.push_back({handle, s.get(), s->loop.load(std::memory_order_relaxed), s->volume, s->target,
                                s->slideStep, s->slideLeft, s->stateVersion, s->procVersion,
                                s->seekAsked.load(std::memory_order_relaxed), false});
                s->mixing = true;
            } else {
                // What a restart left behind is dropped now, making room for
                // the decoder, though the stream is not heard yet.
                SkipRestarted(*s, s->seekDone.load(std::memory_order_acquire));
            }
            AdvanceSlide(*s, frames);
        }
    }
    for (size_t i = 0; i < jobs.size(); ++i)
        MixJob(jobs[i], i, out, frames);
    FinishBlock(frames);
    WakeWorker();
}

void TMixer::FinishBlock(int frames)
{
    // Notices of one block go out in the order they were heard. A few at
    // most: sorted by insertion, which keeps equal offsets in job order and,
    // unlike std::stable_sort, allocates nothing on the audio thread.
    for (size_t i = 1; i < block.size(); ++i)
        for (size_t j = i; j > 0 && block[j].offset < block[j - 1].offset; --j)
            std::swap(block[j], block[j - 1]);
    std::unique_lock<TPiMutex> guard = LockForBlock();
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
