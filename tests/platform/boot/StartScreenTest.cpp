#include <gtest/gtest.h>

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

// The program on the bundled data, a few seconds on the X display: the
// screen then holds more than one colour (the logo over the menu scene).
TEST(StartScreen, ProgramShowsAPictureWithinSeconds)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";
    TSandbox sandbox;
    const std::string dir = sandbox.Dir().Str();
    const std::string run = "cd '" + dir + "' && env -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME='" +
                            dir + "/xdg' timeout -s INT 8 '" + Program() + "' 2>'" + dir + "/terminal.txt' & " +
                            "sleep 5; import -window root '" + dir + "/screen.png'; wait";
    ASSERT_EQ(std::system(run.c_str()) == -1, false);
    // The number of distinct colours in the screenshot.
    const std::string colours = FirstLine("convert '" + dir + "/screen.png' -format %k info:");
    EXPECT_GT(std::atoi(colours.c_str()), 1) << ReadFileBytes(sandbox.Dir().Path() / "terminal.txt");
}
