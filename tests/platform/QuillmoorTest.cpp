#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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
// would queue frames without bound) the idle main menu keeps its memory flat
// and a close request ends the program at once.
TEST(Quillmoor, IdleMenuKeepsMemoryFlatAndClosesAtOnce)
{
    TSandbox sandbox;
    const std::string cmd = "cd '" + sandbox.Dir().Str() +
                            "' && exec env SDL_VIDEODRIVER=offscreen "
                            "ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=8 XDG_DATA_HOME='" +
                            sandbox.Dir().Str() + "/xdg' '" + Program() + "' 2>'" + sandbox.Dir().Str() +
                            "/terminal.txt'";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // The title flow shows its splash pictures and loads the main menu in the
    // first seconds (slowly under the sanitizers): the memory is compared after.
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const long early = ResidentKb(pid);
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const long late = ResidentKb(pid);
    EXPECT_GT(early, 0) << ReadFileBytes(sandbox.Dir().Path() / "terminal.txt");
    EXPECT_LT(late - early, 64 * 1024) << early << " kB, then " << late << " kB";
    const auto closing = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 1000 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - closing).count();
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "still running 10 s after the close request";
    }
    EXPECT_LT(seconds, 3.0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
