/*
 * Charges elapsed wall and processor time to whichever start-up part is running on the thread that
 * began the count. A scope charges the time since the last mark to the outer part, makes its own
 * part current, and on its end charges itself and restores the outer one. All of this works on one
 * shared record, which only the owning thread updates once counting is on.
 */
#include "engine/util/StartupTimes.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

namespace {
using TClock = std::chrono::steady_clock;

struct SStartupTimes {
    std::atomic<bool> on{false};
    std::thread::id owner;
    SStartupPartTime parts[kStartupPartCount];
    int current = -1;
    TClock::time_point mark;
    double cpuMark = 0, cpuStart = 0;

    // The time since the last mark goes to the running part.
    void Charge()
    {
        const TClock::time_point now = TClock::now();
        const double cpu = ThreadCpuMs();
        // With no part running the time is dropped, but the marks below still move on, so the next
        // part does not inherit it.
        if (current >= 0) {
            parts[current].wallMs += std::chrono::duration<double, std::milli>(now - mark).count();
            parts[current].cpuMs += cpu - cpuMark;
        }
        mark = now;
        cpuMark = cpu;
    }
};

SStartupTimes& Times()
{
    static SStartupTimes times;
    return times;
}

bool Counting()
{
    SStartupTimes& t = Times();
    return t.on.load(std::memory_order_acquire) && std::this_thread::get_id() == t.owner;
}
} // namespace

void StartStartupTimes()
{
    SStartupTimes& t = Times();
    t.owner = std::this_thread::get_id();
    t.Charge();
    t.cpuStart = t.cpuMark;
    // The release store comes last and pairs with the acquire load in Counting: a thread that sees
    // the flag set also sees the owner written before it.
    t.on.store(true, std::memory_order_release);
}

SStartupPartTime StartupPartTime(EStartupPart part)
{
    if (part < 0 || part >= kStartupPartCount)
        return {};
    SStartupTimes& t = Times();
    // Other threads must not charge, since their processor clock has nothing to do with the stored
    // mark.
    if (part == t.current && Counting())
        t.Charge();
    return t.parts[part];
}

// Subtracts the counting thread's start value from the caller's own clock, so the result has
// meaning only on that thread.
double StartupThreadCpuMs() { return ThreadCpuMs() - Times().cpuStart; }

const char* StartupPartName(EStartupPart part)
{
    static const char* const names[kStartupPartCount] = {"window", "shaders", "fonts", "descriptions",
                                                         "scripts", "pictures", "frames"};
    return part >= 0 && part < kStartupPartCount ? names[part] : "";
}

TStartupScope::TStartupScope(EStartupPart part)
{
    if (!Counting())
        return;
    SStartupTimes& t = Times();
    // Charging must precede the switch of part. If scripts run 10 ms, load pictures for 30 ms and
    // run 5 ms more, scripts get 15 ms and pictures 30.
    t.Charge();
    counted = true;
    outer = t.current;
    t.current = part;
}

TStartupScope::~TStartupScope()
{
    // A scope opened before the count started, or on another thread, changed nothing and so must
    // not restore anything.
    if (!counted)
        return;
    SStartupTimes& t = Times();
    t.Charge();
    t.current = outer;
}
