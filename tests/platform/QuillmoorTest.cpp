#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/TestSupport.h"

namespace {
std::string Program()
{
    const char* bin = std::getenv("QM_BINARY_DIR");
    return std::string(bin ? bin : ".") + "/quillmoor";
}

// Runs the program from the sandbox with its data home there, on the X display
// (the test tree's offscreen driver has no desktop to switch on); the exit code.
// Leak reports are off: the X and D-Bus libraries keep allocations until exit.
int RunProgram(const TSandbox& sandbox, const std::string& environment, const std::string& args,
               const std::string& program = Program())
{
    const std::string cmd = "cd '" + sandbox.Dir().Str() + "' && timeout 120 env -u SDL_VIDEODRIVER " +
                            "ASAN_OPTIONS=detect_leaks=0 " + environment + " XDG_DATA_HOME='" +
                            sandbox.Dir().Str() + "/xdg' '" + program + "' " + args + " 2>'" +
                            sandbox.Dir().Str() + "/terminal.txt'";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The resident memory of a process in kB (0 when gone).
long ResidentKb(pid_t pid)
{
    const std::string status = ReadFileBytes("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("VmRSS:");
    return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 6);
}

// The processor time a running process has used so far, in seconds (user and
// system, all its threads; 0 when gone).
double CpuSeconds(pid_t pid)
{
    const std::string stat = ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
    // The name in parentheses may hold spaces: the fields are counted after it.
    const size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Waits until the process has run for at least that long by the wall clock
// and has used at least that much processor time: on a loaded machine the
// wall clock alone says little about how far the program got. False when it
// ended or the wall-clock limit passed first.
bool RunAtLeast(pid_t pid, std::chrono::seconds wall, double cpu, std::chrono::seconds limit)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const auto passed = std::chrono::steady_clock::now() - start;
        if (passed >= wall && CpuSeconds(pid) >= cpu)
            return true;
        if (passed >= limit || ResidentKb(pid) == 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string ErrorsFile(const TSandbox& sandbox)
{
    return ReadFileBytes(sandbox.Dir().Path() / "xdg/Quillmoor.Sablemere/errors.txt");
}

// The lines in order: each must follow the one before it.
void ExpectInOrder(const std::string& text, std::initializer_list<const char*> lines)
{
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << text;
        at = found;
    }
}
} // namespace

TEST(Quillmoor, ClickKeyFullScreenSwitchAndCloseRunInOrder)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";
    TSandbox sandbox;
    ASSERT_EQ(RunProgram(sandbox, "", "--self-test"), 0) << ReadFileBytes(sandbox.Dir().Path() / "terminal.txt");
    const std::string log = ErrorsFile(sandbox);
    ExpectInOrder(log, {
        "selftest: started",
        "selftest: mode fullscreen",
        "selftest: probe mouse down at 100,100",
        "selftest: probe mouse up at 100,100",
        "selftest: probe key 65",
        "selftest: probe char 97",
        "selftest: mode windowed window 1280x768 viewport 0,0,1280,768",
        "selftest: mode fullscreen",
        "selftest: probe mouse down at 20,16",
        "selftest: closing",
        "selftest: probe deleted",
        "selftest: ended in order",
    });
    EXPECT_EQ(log.find("gave up"), std::string::npos);
}

TEST(Quillmoor, WindowFailureEndsWithAMessageAndNonZeroExit)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";
    TSandbox sandbox;
    // No OpenGL library: the window cannot be made.
    EXPECT_EQ(RunProgram(sandbox, "SDL_OPENGL_LIBRARY=/nonexistent/libGL.so", ""), 1);
    EXPECT_NE(ErrorsFile(sandbox).find("could not be created"), std::string::npos);
    EXPECT_NE(ReadFileBytes(sandbox.Dir().Path() / "terminal.txt").find("could not be created"), std::string::npos);
    // No video driver at all.
    EXPECT_EQ(RunProgram(sandbox, "SDL_VIDEODRIVER=nosuchdriver", ""), 1);
    EXPECT_NE(ReadFileBytes(sandbox.Dir().Path() / "terminal.txt").find("SDL could not start"), std::string::npos);
}

// Every start-up file that is missing is said once, in "errors.txt" and on the
// terminal alike; a complete data folder starts without a word of that kind
// (the packed index and "overlay.xml" are optional).
TEST(Quillmoor, MissingStartupFilesAreReportedOnceInBothPlaces)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";
    namespace fs = std::filesystem;
    TSandbox sandbox;
    const fs::path game = sandbox.Dir().Path() / "game";
    fs::create_directories(game);
    fs::copy(SourceDir() / "data/assets", game / "assets", fs::copy_options::recursive);
    fs::copy_file(Program(), game / "quillmoor");
    ASSERT_EQ(RunProgram(sandbox, "", "--self-test", (game / "quillmoor").string()), 0);
    for (const std::string& text : {ErrorsFile(sandbox), ReadFileBytes(sandbox.Dir().Path() / "terminal.txt")}) {
        EXPECT_EQ(text.find("not found"), std::string::npos) << text;
        EXPECT_NE(text.find("selftest: ended in order"), std::string::npos) << text;
    }

    fs::remove_all(sandbox.Dir().Path() / "xdg");
    const char* removed[] = {"effects/fade_black.png", "strings.xml", "fonts/Radirizo.bft", "music/menu_theme.ogg"};
    for (const char* name : removed)
        ASSERT_TRUE(fs::remove(game / "assets" / name)) << name;
    ASSERT_EQ(RunProgram(sandbox, "", "--self-test", (game / "quillmoor").string()), 0);
    const char* lines[] = {"render: picture not found: assets/effects/fade_black.png",
                           "strings: string table not found: assets/strings.xml", "fonts: font Radirizo not found",
                           "audio: sound not found: assets/music/menu_theme.ogg"};
    const std::string errors = ErrorsFile(sandbox), terminal = ReadFileBytes(sandbox.Dir().Path() / "terminal.txt");
    for (const char* line : lines) {
        EXPECT_EQ(Count(errors, line), 1) << line << "\n" << errors;
        EXPECT_EQ(Count(terminal, line), 1) << line << "\n" << terminal;
    }
}

// Under the offscreen driver (where the swap does not wait and the driver
// would queue frames without bound) the idle main menu, drawn and presented
// every frame all the same (at rest it would present none), keeps its memory flat
// and a close request ends the program at once: without a backlog of queued
// frames to draw first, which would show as processor time spent after the
// request. Both are measured in what the program did (its processor time),
// not in wall-clock seconds alone, which a loaded machine stretches.
TEST(Quillmoor, IdleMenuKeepsMemoryFlatAndClosesAtOnce)
{
    TSandbox sandbox;
    const std::string cmd = "cd '" + sandbox.Dir().Str() +
                            "' && exec env SDL_VIDEODRIVER=offscreen "
                            "ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=8 XDG_DATA_HOME='" +
                            sandbox.Dir().Str() + "/xdg' '" + Program() + "' --draw-every-frame 2>'" +
                            sandbox.Dir().Str() + "/terminal.txt'";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // The title flow shows its splash pictures and loads the main menu in the
    // first seconds (on a quiet machine 10 s and some 12 s of processor time
    // under the sanitizers): the memory is compared after, over a further
    // 4 s and 5 s of processor time of the idle menu.
    const std::chrono::seconds limit(120);
    const bool started = RunAtLeast(pid, std::chrono::seconds(10), 12.0, limit);
    const long early = ResidentKb(pid);
    const bool idled = started && RunAtLeast(pid, std::chrono::seconds(4), CpuSeconds(pid) + 5.0, limit);
    const long late = ResidentKb(pid);
    EXPECT_TRUE(started && idled) << ReadFileBytes(sandbox.Dir().Path() / "terminal.txt");
    EXPECT_GT(early, 0) << ReadFileBytes(sandbox.Dir().Path() / "terminal.txt");
    EXPECT_LT(late - early, 64 * 1024) << early << " kB, then " << late << " kB";
    const double cpuBefore = CpuSeconds(pid);
    kill(pid, SIGTERM);
    int status = 0;
    struct rusage usage {};
    // A hang guard only: how long the close takes by the wall clock depends on the machine's load.
    pid_t ended = 0;
    for (int i = 0; i < 6000 && (ended = wait4(pid, &status, WNOHANG, &usage)) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ended != pid) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "still running 60 s after the close request";
    }
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    const double closing = seconds(usage.ru_utime) + seconds(usage.ru_stime) - cpuBefore;
    EXPECT_LT(closing, 3.0) << "processor seconds from the close request to the end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A close request while the program starts (here a termination signal, once
// its window exists but before the start routine has shown it) ends the
// program within a moment: the start looks for the request between its
// resources and skips the rest, instead of loading the menu first. Measured
// in processor time after the request, which a loaded machine does not stretch.
TEST(Quillmoor, ACloseRequestWhileStartingEndsTheProgramAtOnce)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (scripts/packages.txt lists it)";
    TSandbox sandbox;
    const std::string cmd = "cd '" + sandbox.Dir().Str() + "' && exec env -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME='" +
                            sandbox.Dir().Str() + "/xdg' '" + Program() + "' 2>'" + sandbox.Dir().Str() +
                            "/terminal.txt'";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    const std::string search = "xdotool search --pid " + std::to_string(pid) + " --name 'Quillmoor: Sablemere' >/dev/null 2>&1";
    bool windowMade = false;
    // Up to two minutes of wall time for the window, however slow each look is
    // on a loaded machine.
    const auto windowDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!windowMade && ResidentKb(pid) > 0 && std::chrono::steady_clock::now() < windowDeadline) {
        windowMade = std::system(search.c_str()) == 0;
        if (!windowMade)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double cpuBefore = CpuSeconds(pid);
    kill(pid, SIGTERM);
    int status = 0;
    struct rusage usage {};
    pid_t ended = 0;
    for (int i = 0; i < 6000 && (ended = wait4(pid, &status, WNOHANG, &usage)) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ended != pid) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "still running 60 s after the close request";
    }
    ASSERT_TRUE(windowMade) << ReadFileBytes(sandbox.Dir().Path() / "terminal.txt");
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    EXPECT_LT(seconds(usage.ru_utime) + seconds(usage.ru_stime) - cpuBefore, 1.5)
        << "processor seconds from the close request to the end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(ErrorsFile(sandbox).find("app: closed while starting"), std::string::npos) << ErrorsFile(sandbox);
}
