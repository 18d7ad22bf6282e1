#include <gtest/gtest.h>
#include <md5.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/TestSupport.h"

namespace {
// Runs tools/vp8dump with the arguments; its exit code, its standard output in out.
int Vp8Dump(const TTempDir& dir, const std::string& args, std::string& out)
{
    const char* bin = std::getenv("QM_BINARY_DIR");
    const std::string output = dir.Str() + "/stdout.txt";
    const std::string cmd = "'" + std::string(bin ? bin : ".") + "/tools/vp8dump' " + args + " >'" + output +
                            "' 2>'" + dir.Str() + "/stderr.txt'";
    const int status = std::system(cmd.c_str());
    out = ReadFileBytes(output);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

// The tool on the demo cut-scene (48 frames of 320 x 192): its probe, the MD5
// of its frames, the same frames written into one file (whose MD5 is that
// digest) and the frame dump of the first 50, which are all 48.
TEST(Vp8Dump, DemoCutSceneProbesDigestsWritesAndDumps)
{
    TTempDir dir;
    const std::string video = "'" + (SourceDir() / "data/assets/video/intro.webm").string() + "'";
    std::string out;
    ASSERT_EQ(Vp8Dump(dir, "--probe " + video, out), 0) << ReadFileBytes(dir.Path() / "stderr.txt");
    EXPECT_EQ(out, "webm VP8 320 x 192\n");

    ASSERT_EQ(Vp8Dump(dir, "--md5 --summary " + video, out), 0);
    ASSERT_GE(out.size(), 32u);
    const std::string digest = out.substr(0, 32);
    EXPECT_NE(ReadFileBytes(dir.Path() / "stderr.txt").find("48 decoded frames/48 showed frames in "),
              std::string::npos);

    ASSERT_EQ(Vp8Dump(dir, "-o '" + dir.Str() + "/all_%wx%h.bgra' " + video, out), 0);
    const std::string frames = (dir.Path() / "all_320x192.bgra").string();
    EXPECT_EQ(ReadFileBytes(frames).size(), 48u * 320 * 192 * 4);
    char hex[MD5_DIGEST_STRING_LENGTH];
    ASSERT_NE(MD5File(frames.c_str(), hex), nullptr);
    EXPECT_EQ(std::string(hex), digest);

    ASSERT_EQ(Vp8Dump(dir, "--dump '" + dir.Str() + "/dump.raw' " + video, out), 0);
    EXPECT_EQ(ReadFileBytes(dir.Path() / "dump.raw"), ReadFileBytes(frames));

    EXPECT_EQ(Vp8Dump(dir, "--limit", out), 2);
    EXPECT_EQ(Vp8Dump(dir, "-o 'x%q' " + video, out), 1);
}
