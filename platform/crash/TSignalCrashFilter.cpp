#include "platform/crash/TSignalCrashFilter.h"

#include <SDL.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "engine/app/TCrashReport.h"

namespace {
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kAltStackSize = 64 * 1024;
constexpr size_t kStackBytes = 4096;
constexpr int kMaxFrames = 64;

// The main thread's stack bounds, for copying the top of the stack without
// reading past its end.
struct SStackBounds {
    uintptr_t low = 0, high = 0;
};

SStackBounds& MainStack()
{
    static SStackBounds bounds;
    return bounds;
}

void WriteAll(int fd, const void* bytes, size_t size)
{
    const char* p = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0)
            return;
        p += n;
        size -= static_cast<size_t>(n);
    }
}

// The raw stack holds the sanitizer's guard zones: copied without checks
// into a buffer of our own before it is written.
__attribute__((no_sanitize("address"))) void CopyRaw(uint8_t* to, const uint8_t* from, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        to[i] = from[i];
}

void WriteText(int fd, const char* text) { WriteAll(fd, text, std::strlen(text)); }

// Registers as raw bytes (the general registers of the machine context), the
// backtrace as symbol lines, then the raw top of the stack.
void WriteDumpBody(int fd, const void* context)
{
    const auto* uc = static_cast<const ucontext_t*>(context);
    if (uc) {
        WriteText(fd, "registers (raw general registers):\n");
        WriteAll(fd, &uc->uc_mcontext.gregs, sizeof(uc->uc_mcontext.gregs));
        WriteText(fd, "\n");
    }
    WriteText(fd, "backtrace:\n");
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, fd);
    if (!uc)
        return;
    const uintptr_t sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
    const SStackBounds& stack = MainStack();
    if (sp >= stack.low && sp < stack.high) {
        const size_t n = stack.high - sp < kStackBytes ? stack.high - sp : kStackBytes;
        WriteText(fd, "stack (raw bytes from the stack pointer):\n");
        static uint8_t copy[kStackBytes];
        CopyRaw(copy, reinterpret_cast<const uint8_t*>(sp), n);
        WriteAll(fd, copy, n);
    }
}

void OnCrashSignal(int sig, siginfo_t* info, void* context)
{
    const auto* uc = static_cast<const ucontext_t*>(context);
    SCrashRecord record;
    record.address = uc ? static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]) : 0;
    if ((sig == SIGSEGV || sig == SIGBUS) && info && info->si_code > 0) {
        // Like an access violation: the write flag (page-fault error bit 1), then the address touched.
        record.numberParameters = 2;
        record.parameters[0] = uc ? (uc->uc_mcontext.gregs[REG_ERR] & 2) != 0 : 0;
        record.parameters[1] = reinterpret_cast<intptr_t>(info->si_addr);
    }
    TopLevelExceptionFilter(record, context);
    // SA_RESETHAND left the default action: the process ends by this signal
    // once the handler returns (a fault re-runs the instruction, a raised
    // signal is delivered when unblocked).
    signal(sig, SIG_DFL);
    raise(sig);
}

bool IsOurs(int sig)
{
    struct sigaction current {};
    return sigaction(sig, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) && current.sa_sigaction == OnCrashSignal;
}

bool InstallHandler(int sig)
{
    struct sigaction action {};
    action.sa_sigaction = OnCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    return sigaction(sig, &action, nullptr) == 0;
}

void FindMainStack()
{
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return;
    void* base = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &base, &size) == 0) {
        MainStack().low = reinterpret_cast<uintptr_t>(base);
        MainStack().high = MainStack().low + size;
    }
    pthread_attr_destroy(&attr);
}
} // namespace

bool InstallCrashFilter()
{
    static char altStack[kAltStackSize];
    stack_t ss {};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof(altStack);
    bool ok = sigaltstack(&ss, nullptr) == 0;
    FindMainStack();
    // The first backtrace loads the unwinder; done here, not inside a handler.
    void* warm[2];
    backtrace(warm, 2);
    PrepareCrashReport();
    SetCrashDumpWriter(WriteDumpBody);
    for (int sig : kSignals)
        ok = InstallHandler(sig) && ok;
    return ok;
}

bool PinExceptionFilter()
{
    bool ok = true;
    for (int sig : kSignals)
        if (!IsOurs(sig))
            ok = InstallHandler(sig) && ok;
    return ok;
}

void ShowCrashMessageBox(const char* caption, const char* text)
{
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) != 0)
        WriteText(STDERR_FILENO, text);
}
