#include "engine/render/PictureDecodeAhead.h"

#include <algorithm>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/assets/AssetPath.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TPackedArchives.h"

namespace {

// Decoded pictures a batch holds at most before the loader takes them: the
// workers run only this far ahead, so a batch adds a few pictures to the heap.
constexpr int kMaxReady = 4;
// The workers' niceness: below the loader, whose thread takes the pictures
// and is the one the start waits for, so that it keeps its processor.
constexpr int kWorkerNiceness = 10;

// The processors this process may run on: an affinity mask or a container's
// limit may allow fewer than the machine has.
unsigned UsableProcessors()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

class TBatch {
public:
    TBatch()
    {
        const unsigned cores = UsableProcessors();
        const unsigned workers = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 3u);
        for (unsigned i = 0; i < workers; ++i)
            threads.emplace_back([this] { Work(); });
    }

    ~TBatch()
    {
        {
            std::lock_guard<std::mutex> guard(mutex);
            stopping = true;
        }
        changed.notify_all();
        for (std::thread& t : threads)
            t.join();
    }

    void Add(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            {
                std::lock_guard<std::mutex> guard(mutex);
                if (Find(name) != entries.end())
                    continue;
            }
            SEntry entry;
            entry.name = name;
            entry.looseFirst = ReadsLooseFirst(name);
            if (!ReadPictureBytes(name, entry.looseFirst, entry.bytes))
                continue;
            std::lock_guard<std::mutex> guard(mutex);
            entries.push_back(std::move(entry));
        }
        changed.notify_all();
    }

    bool Take(const std::string& name, bool looseFirst, SPicture& picture, bool& decoded)
    {
        std::unique_lock<std::mutex> lock(mutex);
        auto it = Find(name);
        if (it == entries.end() || it->looseFirst != looseFirst)
            return false;
        if (it->state == EState::kQueued) {
            // No worker came to it yet: decoded here, from the bytes read already.
            SPictureBytes bytes = std::move(it->bytes);
            entries.erase(it);
            lock.unlock();
            decoded = DecodePicture(bytes.data, bytes.size, name, picture);
            return true;
        }
        changed.wait(lock, [&] { return it->state == EState::kDone; });
        picture = std::move(it->picture);
        decoded = it->decoded;
        entries.erase(it);
        --ready;
        lock.unlock();
        changed.notify_all();
        return true;
    }

private:
    enum class EState { kQueued, kDecoding, kDone };
    struct SEntry {
        std::string name;
        bool looseFirst = false;
        SPictureBytes bytes;
        EState state = EState::kQueued;
        bool decoded = false;
        SPicture picture;
    };

    std::list<SEntry>::iterator Find(const std::string& name)
    {
        return std::find_if(entries.begin(), entries.end(), [&](const SEntry& e) { return e.name == name; });
    }

    std::list<SEntry>::iterator NextQueued()
    {
        return std::find_if(entries.begin(), entries.end(),
                            [](const SEntry& e) { return e.state == EState::kQueued; });
    }

    void Work()
    {
        // Per thread on Linux: only this worker is lowered.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWorkerNiceness);
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stopping || (ready < kMaxReady && NextQueued() != entries.end()); });
            if (stopping)
                return;
            // The entry stays in the list while it is decoded: only its taker erases it.
            SEntry& entry = *NextQueued();
            entry.state = EState::kDecoding;
            lock.unlock();
            SPicture picture;
            const bool ok = DecodePicture(entry.bytes.data, entry.bytes.size, entry.name, picture);
            lock.lock();
            entry.picture = std::move(picture);
            entry.decoded = ok;
            entry.bytes = SPictureBytes();
            entry.state = EState::kDone;
            ++ready;
            changed.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::list<SEntry> entries;  // in the order given; an entry's place never moves
    int ready = 0;              // entries decoded and not yet taken
    bool stopping = false;
    std::vector<std::thread> threads;
};

// The running batch; only the thread that started it touches this pointer.
TBatch* running = nullptr;

} // namespace

bool ReadsLooseFirst(const std::string& name)
{
    TAssetManager* manager = AssetManager();
    return manager && manager->IsOverlayTexture(ResolveAssetPath(name));
}

bool ReadPictureBytes(const std::string& name, bool looseFirst, SPictureBytes& bytes)
{
    bytes = SPictureBytes();
    const std::string path = ResolveAssetPath(name);
    auto loose = [&] {
        if (!ReadWholeFile(path, bytes.loose))
            return false;
        bytes.data = bytes.loose.data();
        bytes.size = bytes.loose.size();
        return true;
    };
    if (looseFirst && loose())
        return true;
    if (TAssetManager* manager = AssetManager()) {
        uint32_t size = 0;
        if ((bytes.packed = manager->ReadPackedFile(name, size))) {
            bytes.data = bytes.packed.get();
            bytes.size = size;
            return true;
        }
    }
    return !looseFirst && loose();
}

TDecodeAheadScope::TDecodeAheadScope(const std::vector<std::string>& names)
{
    if (names.empty() && !running)
        return;
    if (!running) {
        running = new TBatch();
        owner = true;
    }
    running->Add(names);
}

TDecodeAheadScope::~TDecodeAheadScope()
{
    if (!owner)
        return;
    delete running;
    running = nullptr;
}

bool TakeDecodedAhead(const std::string& name, bool looseFirst, SPicture& picture, bool& decoded)
{
    return running && running->Take(name, looseFirst, picture, decoded);
}
