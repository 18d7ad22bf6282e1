// The mixer's cost and its deadline.
//
// 1. Mixing against decoding: 16 OGG streams (about 112 kb/s) mixed for 60 s
//    of audio by our mixer, against the same streams only decoded with
//    libvorbisfile (ov_read_float, the cheapest way to get the samples); once
//    all at 44100 Hz (limit: the mixer costs at most 1.25 times the decoding),
//    once with streams at 22050 and 48000 Hz, which the mixer resamples.
// 2. The deadline: an audio thread mixes blocks of 1024 frames (23.2 ms at
//    44100 Hz) of 16 streams at the three rates, while the main thread does
//    what frame ticks do with the mixer, a tick every millisecond: delivers
//    the end notices of short looping sounds (taking the mixer's lock for
//    each), queries and sets every volume, restarts a stream (a seek) every
//    25 ticks, makes and frees a stream every 10. The worst block must stay within 10% of its deadline, and no
//    stream may run dry meanwhile (an underrun mixes silence, which looks cheap). The same
//    blocks mixed without the main thread are the baseline. As with the SDL
//    device, the mixer's decode-ahead worker decodes and seeks; the audio
//    thread only mixes what is buffered, and the times a stream ran dry
//    (underruns) are counted. The time of the main thread's notices and
//    volume refreshes shows whether it waits for the audio thread.
//    Half-way between two blocks the audio thread also times a block of fixed
//    arithmetic that takes about as long as a mixed block: it touches no
//    memory, lock or file, so what holds it up is the machine (another
//    program, or the host of a virtual machine taking the processor away,
//    which a guest's clocks count as the thread's own time). The mixer's
//    worst block is read against that floor, measured in the same seconds,
//    and each block over the goal is checked against the main thread's
//    sleeps: when the main thread, asleep on another processor, was held up
//    over the same span, the whole machine stopped, not the mixer.
//    A host may also take one processor alone: before the runs, a loop that
//    makes no system call spins on each processor the benchmark may use, and
//    every gap in its clock while it was not switched out is the machine's.
//    The slowest block is laid to the machine only when it did nothing that
//    waits (no context switch, page fault, allocation, free or wait for the
//    mixer's lock: each counted per block) and the machine held a thread that
//    does nothing of the kind up as long (that loop, the fixed work, or the
//    main thread asleep during the block); the goal and the verdict stay the
//    same either way.
//
// The sounds are made at start with oggenc (vorbis-tools) into a temporary folder.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "engine/util/HeapCalls.h"
#include "platform/audio/TMixer.h"

namespace {

constexpr int kRate = 44100;
constexpr int kStreams = 16;
constexpr int kSeconds = 60;
constexpr int kBlock = 1024;
constexpr double kRatioLimit = 1.25;
constexpr double kDeadlineShare = 0.10;
// The audio thread mixes this many times faster than it would play: more
// blocks per second of bench, still idle most of the time.
constexpr double kPace = 4;
// Frames mixed after each stream starts, before the next one does.
constexpr int kStagger = 97;
// The first blocks set up each decoder: not counted.
constexpr int kWarmBlocks = 20;

// A chord with vibrato and some noise, so that the encoder spends real bits.
bool MakeSound(const std::string& path, int seed, int rate, double seconds)
{
    std::string command = "oggenc -Q -r -B 16 -C 2 -R " + std::to_string(rate) + " -q 3 - -o '" + path + "'";
    FILE* pipe = popen(command.c_str(), "w");
    if (!pipe)
        return false;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const float base = 110.0f * static_cast<float>(seed % 8 + 1);
    std::vector<int16_t> block(2 * kBlock);
    const int64_t total = static_cast<int64_t>(seconds * rate);
    for (int64_t frame = 0; frame < total;) {
        int n = static_cast<int>(std::min<int64_t>(kBlock, total - frame));
        for (int i = 0; i < n; ++i, ++frame) {
            float t = static_cast<float>(frame) / static_cast<float>(rate);
            float v = 0.3f * std::sin(2 * 3.14159f * base * t + 2 * std::sin(5 * t)) +
                      0.2f * std::sin(2 * 3.14159f * base * 1.5f * t) + 0.1f * std::sin(2 * 3.14159f * base * 2.01f * t) +
                      0.05f * noise(random);
            block[2 * i] = static_cast<int16_t>(v * 20000);
            block[2 * i + 1] = static_cast<int16_t>(v * 18000 + 0.05f * noise(random) * 20000);
        }
        fwrite(block.data(), sizeof(int16_t), 2 * static_cast<size_t>(n), pipe);
    }
    return pclose(pipe) == 0;
}

struct SSound {
    const char* name;
    int rate;
    double seconds;
    int seed;
};

// Long sounds at each rate, and short ones that wrap (and so notify) often.
const SSound kSounds[] = {
    {"a44", 44100, kSeconds + 1, 0}, {"b44", 44100, kSeconds + 1, 1}, {"c44", 44100, kSeconds + 1, 2},
    {"d44", 44100, kSeconds + 1, 3}, {"a22", 22050, kSeconds + 1, 4}, {"b22", 22050, kSeconds + 1, 5},
    {"a48", 48000, kSeconds + 1, 6}, {"b48", 48000, kSeconds + 1, 7}, {"blip44", 44100, 0.25, 8},
    {"blip22", 22050, 0.3, 9},       {"blip48", 48000, 0.2, 10},
};

struct SFiles {
    std::filesystem::path folder;
    std::string Path(const char* name) const { return (folder / (std::string(name) + ".ogg")).string(); }
};

bool MakeSounds(SFiles& files)
{
    files.folder = std::filesystem::temp_directory_path() / "qm_bench_mixer";
    std::filesystem::create_directories(files.folder);
    for (const SSound& s : kSounds) {
        std::string path = files.Path(s.name);
        if (!std::filesystem::exists(path) && !MakeSound(path, s.seed, s.rate, s.seconds)) {
            std::fprintf(stderr, "bench: cannot make %s (is oggenc installed?)\n", path.c_str());
            return false;
        }
    }
    return true;
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

double Quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

// Decodes 60 s of output time of each stream, a block at a time across the
// streams as the mixer does (a 22050 Hz stream gives half as many frames).
double DecodeOnly(const std::vector<std::string>& paths)
{
    auto start = std::chrono::steady_clock::now();
    std::vector<OggVorbis_File> files(paths.size());
    std::vector<double> step(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        ov_fopen(paths[i].c_str(), &files[i]);
        step[i] = static_cast<double>(ov_info(&files[i], -1)->rate) / kRate;
    }
    std::vector<int64_t> done(paths.size(), 0);
    float sink = 0.0f;
    for (int64_t frame = 0; frame < int64_t(kSeconds) * kRate; frame += kBlock) {
        for (size_t i = 0; i < paths.size(); ++i) {
            while (done[i] < static_cast<int64_t>((frame + kBlock) * step[i])) {
                float** pcm;
                int section;
                long got = ov_read_float(&files[i], &pcm, kBlock, &section);
                if (got <= 0)
                    break;
                sink += pcm[0][0];
                done[i] += got;
            }
        }
    }
    for (auto& f : files)
        ov_clear(&f);
    double t = Seconds(start);
    if (sink == 12345.0f)
        std::puts("");
    return t;
}

double Mixed(const std::vector<std::string>& paths)
{
    auto start = std::chrono::steady_clock::now();
    TMixer mixer(kRate);
    for (const std::string& path : paths) {
        TAudioStream s = mixer.CreateStream(path);
        mixer.SlideVolume(s, 0.0f, 0);
        mixer.SlideVolume(s, 0.05f, 500);
        mixer.PlayStream(s, false);
    }
    std::vector<float> out(2 * kBlock);
    for (int64_t frame = 0; frame < int64_t(kSeconds) * kRate; frame += kBlock)
        mixer.Mix(out.data(), kBlock);
    return Seconds(start);
}

// The mixer's cost over the decoding's, best of three each; false when over the limit.
bool CompareWithDecoding(const char* label, const std::vector<std::string>& paths, bool limited)
{
    double bestDecode = 1e9, bestMix = 1e9;
    for (int run = 0; run < 3; ++run) {
        bestDecode = std::min(bestDecode, DecodeOnly(paths));
        bestMix = std::min(bestMix, Mixed(paths));
    }
    double ratio = bestMix / bestDecode;
    std::printf("%s: %d streams, %d s of audio each, best of 3\n", label, static_cast<int>(paths.size()), kSeconds);
    std::printf("  decode only (ov_read_float): %.3f s\n", bestDecode);
    std::printf("  mixer (decode + mix):        %.3f s\n", bestMix);
    if (limited)
        std::printf("  ratio mixer / decode:        %.3f (limit %.2f) %s\n", ratio, kRatioLimit,
                    ratio <= kRatioLimit ? "ok" : "OVER");
    else
        std::printf("  ratio mixer / decode:        %.3f\n", ratio);
    return !limited || ratio <= kRatioLimit;
}

std::vector<std::string> StreamPaths(const SFiles& files, bool mixedRates)
{
    const char* const same[] = {"a44", "b44", "c44", "d44"};
    const char* const mixed[] = {"a44", "a22", "a48", "b44", "b22", "b48", "c44", "d44"};
    std::vector<std::string> paths;
    for (int i = 0; i < kStreams; ++i)
        paths.push_back(files.Path(mixedRates ? mixed[i % 8] : same[i % 4]));
    return paths;
}

// Block times of the audio thread and the slowest main thread calls.
struct SDeadlineRun {
    std::vector<double> blockWall, blockCpu;  // ms
    std::vector<double> fixedWall;            // ms, the fixed work between blocks
    std::vector<double> blockStart;           // ms since the run started
    std::vector<long> blockFaults, blockSwitches;  // page faults and context switches in the block
    std::vector<long> blockHeap;                   // allocations and frees in the block
    std::vector<long> blockLockWaits;              // waits for the mixer's lock in the block
    std::vector<double> blockSystem;               // ms of the block's CPU time spent in the kernel
    std::vector<double> tickWall;             // ms, the main thread's notices and volume refreshes
    // Sleeps of 1 ms of the main thread that took over 2 ms: [from, to] in ms
    // since the run started. The main thread runs on another processor; when
    // it is held up during a slow block, the machine stopped both.
    std::vector<std::pair<double, double>> mainStalls;
    long notices = 0, restarts = 0, created = 0;
    int64_t underruns = 0;
    bool realTime = false;
};

// The audio thread asks for real-time scheduling, as sound servers and SDL do
// for theirs: then other load on the machine does not preempt it, and a block's
// wall time is its own work plus any wait for the main thread.
bool MakeRealTime()
{
    sched_param p{};
    p.sched_priority = 10;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
}

void CountNotice(void* user) { ++*static_cast<long*>(user); }

// Arithmetic only: no memory beyond registers, no calls, no locks.
volatile double fixedSink;
void FixedWork(long steps)
{
    double a = 1.0;
    for (long i = 0; i < steps; ++i)
        a = a * 1.0000001 + 0.5 / (a + static_cast<double>(i));
    fixedSink = a;
}

// What the machine alone does to a thread that runs straight on: gaps in its
// clock that were not the guest's scheduler switching it out.
struct SMachineCheck {
    int processors = 0;
    int over = 0;       // gaps beyond the goal
    double worst = 0;   // ms
};

// Spins for `seconds` on each processor the program may use, reading the
// clock (no system call) and asking the kernel for its context switches only
// after a gap of over half a millisecond.
SMachineCheck CheckMachine(double seconds, double goalMs)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    struct SProbe {
        int cpu;
        int over;
        double worst;
    };
    std::vector<SProbe> each;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            each.push_back({cpu, 0, 0});
    std::vector<std::thread> probes;
    for (SProbe& one : each) {
        probes.emplace_back([&one, seconds, goalMs] {
            cpu_set_t only;
            CPU_ZERO(&only);
            CPU_SET(one.cpu, &only);
            pthread_setaffinity_np(pthread_self(), sizeof only, &only);
            auto switches = [] {
                rusage r{};
                getrusage(RUSAGE_THREAD, &r);
                return r.ru_nvcsw + r.ru_nivcsw;
            };
            long switched = switches();
            const auto start = std::chrono::steady_clock::now();
            auto last = start;
            while (last - start < std::chrono::duration<double>(seconds)) {
                auto now = std::chrono::steady_clock::now();
                double gap = std::chrono::duration<double>(now - last).count() * 1000;
                if (gap > 0.5) {
                    long nowSwitched = switches();
                    if (nowSwitched == switched) {
                        one.worst = std::max(one.worst, gap);
                        one.over += gap > goalMs;
                    }
                    switched = nowSwitched;
                    now = std::chrono::steady_clock::now();
                }
                last = now;
            }
        });
    }
    for (std::thread& t : probes)
        t.join();
    SMachineCheck check;
    check.processors = static_cast<int>(each.size());
    for (const SProbe& one : each) {
        check.over += one.over;
        check.worst = std::max(check.worst, one.worst);
    }
    return check;
}

// Steps of FixedWork that take about `ms` on this processor (median of tries).
long CalibrateFixedWork(double ms)
{
    const long probe = 20000;
    std::vector<double> times;
    for (int i = 0; i < 51; ++i) {
        auto start = std::chrono::steady_clock::now();
        FixedWork(probe);
        times.push_back(Seconds(start) * 1000);
    }
    return std::max(1L, static_cast<long>(probe * ms / Quantile(times, 0.5)));
}

// 13 long streams at the three rates and 3 short looping ones whose every wrap
// queues a notice; with `busy` the main thread works the mixer meanwhile.
SDeadlineRun RunDeadline(const SFiles& files, bool busy, double seconds, long fixedSteps)
{
    TMixer mixer(kRate);
    SDeadlineRun run;
    std::vector<TAudioStream> streams;
    const char* const names[] = {"a44", "a22", "a48", "b44", "b22", "b48", "c44", "d44",
                                 "a44", "a22", "a48", "b44", "b22", "blip44", "blip22", "blip48"};
    for (const char* name : names) {
        TAudioStream s = mixer.CreateStream(files.Path(name));
        mixer.SetStreamLoop(s, true);
        mixer.SlideVolume(s, 0.05f, 0);
        if (std::string(name).rfind("blip", 0) == 0)
            mixer.SetEndProc(s, CountNotice, &run.notices);
        mixer.PlayStream(s, false);
        streams.push_back(s);
        // Sounds of a scene start at different moments: each stream is a few
        // frames ahead of the next, so that their packets do not all end in
        // the same blocks.
        std::vector<float> out(2 * kStagger);
        mixer.Mix(out.data(), kStagger);
    }
    mixer.StartDecodeAhead();
    std::atomic<bool> stop{false};
    int64_t warmUnderruns = 0;
    const auto runStart = std::chrono::steady_clock::now();
    std::thread audio([&] {
        run.realTime = MakeRealTime();
        std::vector<float> out(2 * kBlock);
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(static_cast<double>(kBlock) / kRate / kPace));
        auto next = std::chrono::steady_clock::now();
        int blocks = 0;
        while (!stop) {
            std::this_thread::sleep_until(next);
            next += period;
            auto start = std::chrono::steady_clock::now();
            double cpu = ThreadSeconds();
            rusage before{}, after{};
            getrusage(RUSAGE_THREAD, &before);
            const long heap = HeapCalls();
            const int64_t lockWaits = mixer.LockWaits();
            mixer.Mix(out.data(), kBlock);
            const long heapCalls = HeapCalls() - heap;
            const long lockWaited = static_cast<long>(mixer.LockWaits() - lockWaits);
            getrusage(RUSAGE_THREAD, &after);
            if (++blocks <= kWarmBlocks) {
                warmUnderruns = mixer.Underruns();
                continue;
            }
            run.blockCpu.push_back((ThreadSeconds() - cpu) * 1000);
            run.blockWall.push_back(Seconds(start) * 1000);
            run.blockStart.push_back(std::chrono::duration<double>(start - runStart).count() * 1000);
            run.blockFaults.push_back((after.ru_minflt - before.ru_minflt) + (after.ru_majflt - before.ru_majflt));
            run.blockSwitches.push_back((after.ru_nvcsw - before.ru_nvcsw) + (after.ru_nivcsw - before.ru_nivcsw));
            run.blockHeap.push_back(heapCalls);
            run.blockLockWaits.push_back(lockWaited);
            run.blockSystem.push_back((after.ru_stime.tv_sec - before.ru_stime.tv_sec) * 1000.0 +
                                      (after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1000.0);
            std::this_thread::sleep_until(next - period / 2);
            auto fixed = std::chrono::steady_clock::now();
            FixedWork(fixedSteps);
            run.fixedWall.push_back(Seconds(fixed) * 1000);
        }
    });
    auto start = std::chrono::steady_clock::now();
    std::string effect = files.Path("blip44");
    for (long tick = 0; Seconds(start) < seconds; ++tick) {
        auto asleep = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (Seconds(asleep) > 0.002) {
            auto ms = [&](std::chrono::steady_clock::time_point t) {
                return std::chrono::duration<double>(t - runStart).count() * 1000;
            };
            run.mainStalls.push_back({ms(asleep), ms(std::chrono::steady_clock::now())});
        }
        if (!busy)
            continue;
        // What the sounds of a frame tick do: notices first, then each playing
        // sound's volume refresh.
        auto call = std::chrono::steady_clock::now();
        mixer.DeliverNotices();
        for (TAudioStream s : streams) {
            float v = mixer.GetVolume(s);
            if (!mixer.IsSliding(s))
                mixer.SlideVolume(s, v, 1);
            mixer.GetPositionBytes(s);
        }
        run.tickWall.push_back(Seconds(call) * 1000);
        if (tick % 25 == 0) {
            mixer.PlayStream(streams[static_cast<size_t>(tick / 25) % 13], true);
            ++run.restarts;
        }
        if (tick % 10 == 0) {
            TAudioStream s = mixer.CreateStream(effect);
            mixer.PlayStream(s, false);
            mixer.FreeStream(s);
            ++run.created;
        }
    }
    stop = true;
    audio.join();
    run.underruns = mixer.Underruns() - warmUnderruns;
    mixer.DeliverNotices();
    return run;
}

bool ReportDeadline(const SFiles& files, double seconds)
{
    const double deadlineMs = 1000.0 * kBlock / kRate;
    // The fixed work lasts as long as a typical mixed block of a first short run.
    std::vector<double> probe = RunDeadline(files, false, 1, 1).blockWall;
    const long fixedSteps = CalibrateFixedWork(Quantile(probe, 0.5));
    const SMachineCheck machine = CheckMachine(seconds, kDeadlineShare * deadlineMs);
    SDeadlineRun quiet = RunDeadline(files, false, seconds, fixedSteps);
    SDeadlineRun busy = RunDeadline(files, true, seconds, fixedSteps);
    std::printf("deadline: blocks of %d frames (%.1f ms at %d Hz), 16 streams at 22050, 44100 and 48000 Hz,\n"
                "  2 threads (audio %s, main), one block every %.1f ms, %.0f s each\n",
                kBlock, deadlineMs, kRate, busy.realTime ? "real-time" : "NOT real-time: no permission",
                deadlineMs / kPace, seconds);
    std::printf("  %-34s %8s %8s %8s %8s %8s\n", "ms", "count", "p50", "p99", "p99.9", "worst");
    auto line = [](const char* label, const std::vector<double>& v) {
        std::printf("  %-34s %8zu %8.3f %8.3f %8.3f %8.3f\n", label, v.size(), Quantile(v, 0.5), Quantile(v, 0.99),
                    Quantile(v, 0.999), Quantile(v, 1.0));
    };
    line("alone (baseline), wall", quiet.blockWall);
    line("alone (baseline), CPU", quiet.blockCpu);
    line("main thread busy, wall", busy.blockWall);
    line("main thread busy, CPU", busy.blockCpu);
    line("main thread sound tick, wall", busy.tickWall);
    line("fixed work, alone, wall", quiet.fixedWall);
    line("fixed work, main busy, wall", busy.fixedWall);
    std::printf("  main thread: %ld notices delivered, %ld restarts, %ld streams made and freed\n", busy.notices,
                busy.restarts, busy.created);
    std::printf("  underruns (a stream ran dry in a block): alone %lld, main thread busy %lld\n",
                static_cast<long long>(quiet.underruns), static_cast<long long>(busy.underruns));
    auto heapBlocks = [](const SDeadlineRun& r) {
        return std::count_if(r.blockHeap.begin(), r.blockHeap.end(), [](long n) { return n > 0; });
    };
    std::printf("  blocks that allocated or freed memory: alone %ld, main thread busy %ld\n",
                static_cast<long>(heapBlocks(quiet)), static_cast<long>(heapBlocks(busy)));
    auto lockBlocks = [](const SDeadlineRun& r) {
        return std::count_if(r.blockLockWaits.begin(), r.blockLockWaits.end(), [](long n) { return n > 0; });
    };
    std::printf("  blocks that waited for the mixer's lock: alone %ld, main thread busy %ld\n",
                static_cast<long>(lockBlocks(quiet)), static_cast<long>(lockBlocks(busy)));
    double worst = Quantile(busy.blockWall, 1.0);
    // A stream that ran dry mixed silence, which looks cheap: with the main
    // thread busy that is a failure of its own, whatever the block times say.
    const bool dry = busy.underruns > 0;
    bool ok = worst <= kDeadlineShare * deadlineMs && !dry;
    // What the slowest block of each run had to do with the machine: its page
    // faults and context switches, and how long the main thread, on another
    // processor, was held up meanwhile.
    auto diagnose = [](const char* label, const SDeadlineRun& r) {
        if (r.blockWall.empty())
            return;
        size_t w = static_cast<size_t>(std::max_element(r.blockWall.begin(), r.blockWall.end()) - r.blockWall.begin());
        double from = r.blockStart[w], to = from + r.blockWall[w], held = 0;
        for (const auto& [a, b] : r.mainStalls)
            held = std::max(held, std::min(b, to) - std::max(a, from));
        std::printf("  slowest block %s: %.3f ms (CPU %.3f, of it %.3f in the kernel), %ld page faults, "
                    "%ld context switches, %ld allocations and frees, %ld waits for the mixer's lock; main thread"
                    " held up %.3f ms meanwhile\n",
                    label, r.blockWall[w], r.blockCpu[w], r.blockSystem[w], r.blockFaults[w], r.blockSwitches[w],
                    r.blockHeap[w], r.blockLockWaits[w], std::max(0.0, held));
    };
    diagnose("alone", quiet);
    diagnose("with the main thread busy", busy);
    std::printf("  worst block with the main thread busy: %.3f ms = %.1f%% of the deadline (goal %.0f%%) %s\n", worst,
                100 * worst / deadlineMs, 100 * kDeadlineShare,
                worst <= kDeadlineShare * deadlineMs ? "ok" : "OVER");
    if (dry)
        std::printf("  FAILED: %lld underruns with the main thread busy (goal: none); the block times above then"
                    " include silence\n",
                    static_cast<long long>(busy.underruns));
    // Blocks over the goal that the machine stopped as a whole: the main
    // thread, asleep on another processor, was held up for most of the block.
    auto stalled = [&](const SDeadlineRun& r) {
        int over = 0, machine = 0;
        for (size_t i = 0; i < r.blockWall.size(); ++i) {
            if (r.blockWall[i] <= kDeadlineShare * deadlineMs)
                continue;
            ++over;
            double from = r.blockStart[i], to = from + r.blockWall[i], held = 0;
            for (const auto& [a, b] : r.mainStalls)
                held = std::max(held, std::min(b, to) - std::max(a, from));
            if (held >= 0.5 * r.blockWall[i])
                ++machine;
        }
        return std::pair(over, machine);
    };
    for (const auto& [label, r] : {std::pair("alone", &quiet), std::pair("main thread busy", &busy)}) {
        auto [over, machine] = stalled(*r);
        if (over > 0)
            std::printf("  blocks over the goal, %s: %d, of which %d while the main thread was held up as well\n", label,
                        over, machine);
    }
    // The floor: the fixed work's worst in the same run. When it is over the
    // goal too, this run cannot tell the mixer's worst from the machine's.
    double floor = std::max(Quantile(quiet.fixedWall, 1.0), Quantile(busy.fixedWall, 1.0));
    bool floorOver = floor > kDeadlineShare * deadlineMs;
    std::printf("  machine floor (worst fixed-work block, same seconds): %.3f ms = %.1f%% of the deadline%s\n", floor,
                100 * floor / deadlineMs,
                floorOver ? ": the machine held the audio thread up beyond the goal in this run" : "");
    std::printf("  the machine alone (a loop with no system call on each of %d processors, %.0f s before the runs):"
                " held up without being switched out %d times beyond the goal, worst %.3f ms\n",
                machine.processors, seconds, machine.over, machine.worst);
    if (worst > kDeadlineShare * deadlineMs) {
        size_t w = static_cast<size_t>(std::max_element(busy.blockWall.begin(), busy.blockWall.end()) -
                                       busy.blockWall.begin());
        bool waited = busy.blockSwitches[w] > 0 || busy.blockFaults[w] > 0 || busy.blockHeap[w] > 0 ||
                      busy.blockLockWaits[w] > 0;
        // The machine held a thread that does nothing that waits up as long:
        // the loop before the runs, the fixed work in the same seconds, or the
        // main thread asleep on another processor during this very block.
        double from = busy.blockStart[w], to = from + busy.blockWall[w], held = 0;
        for (const auto& [a, b] : busy.mainStalls)
            held = std::max(held, std::min(b, to) - std::max(a, from));
        bool machineAsLong = std::max(machine.worst, floor) >= worst || held >= 0.5 * worst;
        if (!waited && machineAsLong)
            std::printf("  the slowest block did nothing that waits (no context switch, page fault, allocation,"
                        " free or wait for the mixer's lock), and the machine held a thread that does nothing"
                        " either up as long: the machine's, not the mixer's (the run still fails)\n");
        else
            std::printf("  the slowest block is not the machine's alone: %s\n",
                        waited ? "it waited (see its context switches, page faults, allocations, frees and lock"
                                 " waits)"
                               : "the machine never held a thread that does nothing else up that long");
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 10;
    bool deadlineOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--seconds=", 0) == 0) {
            seconds = std::max(1, std::atoi(a.c_str() + 10));
        } else if (a == "--deadline-only") {
            deadlineOnly = true;
        } else {
            std::fprintf(stderr, "usage: bench_Mixer [--seconds=S (deadline runs)] [--deadline-only]\n");
            return 1;
        }
    }
    SFiles files;
    if (!MakeSounds(files))
        return 1;
    bool ok = true;
    if (!deadlineOnly) {
        ok = CompareWithDecoding("mixing at 44100 Hz", StreamPaths(files, false), true);
        CompareWithDecoding("mixing 22050, 44100 and 48000 Hz (resampled)", StreamPaths(files, true), false);
    }
    ok = ReportDeadline(files, seconds) && ok;
    return ok ? 0 : 2;
}
