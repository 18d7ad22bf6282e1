// The game's entry point: picks the machine layer and the game, then hands
// over to the application shell.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "engine/app/TApplication.h"
#include "engine/app/TCrashReport.h"
#include "engine/app/TMemoryReport.h"
#include "engine/app/TStartupResources.h"
#include "engine/util/Log.h"
#include "engine/util/StartupTimes.h"
#include "platform/app/GameProgram.h"
#include "platform/crash/TSignalCrashFilter.h"
#include "platform/sdl/TSdlSelfTest.h"

namespace {
const char* const kExecutableName = "quillmoor";
// The crash filter starts the program again with this argument alone: it
// restores the profiles when asked and shows the crash message, then ends.
const char* const kAfterCrashSwitch = "--after-crash";

// The game reads its data from the executable's folder. Under another name
// (a test or tool linking the same code) the working folder stays as it is.
void EnterExecutableFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return;
    path[n] = '\0';
    std::string exe(path);
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos || exe.substr(slash + 1) != kExecutableName)
        return;
    if (chdir(exe.substr(0, slash + 1).c_str()) != 0)
        LogError("app: cannot enter %s", exe.substr(0, slash + 1).c_str());
}

std::string CommandLine(int argc, char** argv)
{
    std::string cmd;
    for (int i = 1; i < argc; ++i)
        cmd.append(i > 1 ? " " : "").append(argv[i]);
    return cmd;
}

bool HasSwitch(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

// "--startup-report": once the first drawn frame is shown (the second frame
// step presents what the first drew), prints on standard output the time since
// the program started, where that time went, the pictures held and the memory
// report, then quits. bench_Startup reads it.
class TStartupReport {
public:
    void AfterFrame()
    {
        if (++frames != 2)
            return;
        const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const SMemoryReport memory = TakeMemoryReport();
        // The processor time of every thread so far (the rasteriser's among them).
        const double cpu = ProcessCpuMs();
        std::printf("startup: first frame shown after %.1f ms, %.1f ms of processor time\n", ms, cpu);
        // Each part by the wall clock and in the main thread's processor time.
        double wall = 0, thread = 0;
        for (int i = 0; i < kStartupPartCount; ++i) {
            const auto part = static_cast<EStartupPart>(i);
            const SStartupPartTime time = StartupPartTime(part);
            wall += time.wallMs;
            thread += time.cpuMs;
            std::printf("startup: part %s %.1f ms, %.1f ms\n", StartupPartName(part), time.wallMs, time.cpuMs);
        }
        std::printf("startup: part other %.1f ms, %.1f ms\n", ms - wall, StartupThreadCpuMs() - thread);
        for (const SMemoryReport::SPicture& p : memory.pictures)
            std::printf("startup: picture %s %d %d\n", p.name.c_str(), p.width, p.height);
        std::printf("%s", FormatMemoryReport(memory, "at the main menu").c_str());
        std::fflush(stdout);
        RequestQuit();
    }

private:
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    int frames = 0;
};
} // namespace

int main(int argc, char** argv)
{
    TStartupReport startupReport;
    const bool reporting = HasSwitch(argc, argv, "--startup-report");
    if (reporting)
        StartStartupTimes();
    if (argc == 2 && std::strcmp(argv[1], kAfterCrashSwitch) == 0) {
        SetCrashMessageBox(ShowCrashMessageBox);
        FinishCrashRecovery();
        return 0;
    }
    InstallCrashFilter();
    SetCrashMessageBox(ShowCrashMessageBox);
    SetCrashHelper("/proc/self/exe", kAfterCrashSwitch);
    // Every message from here on goes into "errors.txt" and to the terminal.
    StartErrorLog();
    EnterExecutableFolder();
    if (!HasGameData() || !HasStartupFiles()) {
        ReportStartupFailure("app: no game data: the folder \"assets\" beside the program is missing or holds none "
                             "of the start-up files (strings.xml, fonts, cursors, effects/logo.xml, music/main.xml)");
        return 1;
    }
    std::optional<TSdlSelfTest> selfTest;
    const bool testing = HasSwitch(argc, argv, "--self-test");
    // A screen that stands still is left as it is. "--draw-every-frame" draws
    // and presents every frame all the same (bench_Rest measures the two).
    const bool resting = !HasSwitch(argc, argv, "--draw-every-frame");
    const int status =
        RunGameProgram(CommandLine(argc, argv), resting, [&](TSdlMainWindow& window) -> std::function<void()> {
            if (testing) {
                selfTest.emplace(window);
                selfTest->Start();
                return [&] { selfTest->AfterFrame(); };
            }
            if (reporting)
                return [&] { startupReport.AfterFrame(); };
            return nullptr;
        });
    if (selfTest)
        LogError("selftest: ended in order");
    return status;
}
