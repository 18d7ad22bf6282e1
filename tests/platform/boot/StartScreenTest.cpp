#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/TestSupport.h"

namespace {
std::string Program()
{
    const char* bin = std::getenv("QM_BINARY_DIR");
    return std::string(bin ? bin : ".") + "/quillmoor";
}

// Reads the first line of a command's output.
std::string FirstLine(const std::string& cmd)
{
    std::string line;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buffer[256];
        if (std::fgets(buffer, sizeof(buffer), p))
            line = buffer;
        pclose(p);
    }
    return line;
}
} // namespace

// The program on the bundled data on the X display: within some seconds the
// screen holds more than one colour (the logo over the menu scene). The screen
// is looked at about once a second for up to two minutes of wall time, so a
// slow start on a loaded machine is waited for; ImageMagick gets one thread so
// that each look stays cheap there.
TEST(StartScreen, ProgramShowsAPictureWithinSeconds)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";
    TSandbox sandbox;
    const std::string dir = sandbox.Dir().Str();
    const std::string start = "cd '" + dir + "' && (env -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME='" +
                              dir + "/xdg' timeout -s INT 150 '" + Program() + "' 2>'" + dir +
                              "/terminal.txt' & echo $! >'" + dir + "/pid')";
    ASSERT_EQ(std::system(start.c_str()), 0);
    const std::string magick = "MAGICK_THREAD_LIMIT=1 ";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int colours = 0;
    while (colours <= 1 && std::chrono::steady_clock::now() < deadline) {
        std::system("sleep 1");
        std::system((magick + "import -window root '" + dir + "/screen.png' 2>/dev/null").c_str());
        colours = std::atoi(
            FirstLine(magick + "convert '" + dir + "/screen.png' -format %k info: 2>/dev/null").c_str());
    }
    std::system(("kill -INT $(cat '" + dir + "/pid') 2>/dev/null; while kill -0 $(cat '" + dir +
                 "/pid') 2>/dev/null; do sleep 0.2; done").c_str());
    EXPECT_GT(colours, 1) << ReadFileBytes(sandbox.Dir().Path() / "terminal.txt");
}
