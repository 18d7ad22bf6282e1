#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

// A copy of the program in a folder without game data (no "assets", or an
// "assets" holding none of the start-up files) stops at once with a message on
// the terminal and in "errors.txt", and a failure exit, before any window is made.
TEST(StartupChecks, MissingDataFolderThenMessageAndFailureExit)
{
    for (bool emptyFolder : {false, true}) {
        SCOPED_TRACE(emptyFolder);
        TSandbox sandbox;
        const char* bin = std::getenv("QM_BINARY_DIR");
        const fs::path copy = sandbox.Dir().Path() / "quillmoor";
        fs::copy_file(fs::path(bin ? bin : ".") / "quillmoor", copy);
        if (emptyFolder)
            sandbox.Dir().Write("assets/pictures/unrelated.png", "not a picture");
        const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME='" + sandbox.Dir().Str() + "/xdg' '" +
                                copy.string() + "' 2>'" + sandbox.Dir().Str() + "/terminal.txt'";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_NE(ReadFileBytes(sandbox.Dir().Path() / "terminal.txt").find("no game data"), std::string::npos);
        EXPECT_NE(ReadFileBytes(sandbox.Dir().Path() / "xdg/Quillmoor.Sablemere/errors.txt").find("no game data"),
                  std::string::npos);
    }
}
