/*
 * Runs the scenerun executable as a child process on small scripts and judges it from outside, by
 * exit code, log, error output and written files. A test hands its script to Run, which saves it
 * in a temporary folder and waits for the process to end. Log and Errors then read what that run
 * left on disk, so they describe the latest Run and have to be read before the next one.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/SheetFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

// A data folder with one picture folder "pics" (a 100 x 100 square at
// (100, 100)) and an entity description whose script answers Pick.
class TSceneRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The square covers 100 to 199 on both axes, so the scripts' click at 150 150 lands inside
        // it.
        ASSERT_TRUE(WriteSheetFixture(dir.Path() / "data", "pics", {SolidPicture("square", 100, 100, 0xFFC8C8C8u, 100, 100)}));
        dir.Write("data/assets/pics/one.xml",
                  "<ENTITY id=\"square\" defModel=\"square\"><SCRIPT content=\"function Pick() "
                  "SetValue(myId, 'hit', 'yes') return 'true' end\"/></ENTITY>");
    }

    // Runs scenerun on a script; the exit code. Leak reports are off: Mesa and
    // SDL keep allocations until exit.
    int Run(const std::string& script, const std::string& extra = "")
    {
        dir.Write("test.run", script);
        // The path is used after the cd into the temporary folder, so QM_BINARY_DIR has to be
        // absolute.
        const char* bin = std::getenv("QM_BINARY_DIR");
        const std::string cmd = "cd '" + dir.Str() + "' && ASAN_OPTIONS=detect_leaks=0 timeout 120 '" +
                                std::string(bin ? bin : ".") + "/tools/scenerun' --quiet --data data --out out " +
                                extra + " test.run 2> err.txt > out.txt";
        const int status = std::system(cmd.c_str());
        // std::system returns a wait status, not an exit code. A process ended by a signal gives
        // -1, which matches none of the codes expected below.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The log takes its name from the script: test.run gives out/test.log.
    std::string Log() { return ReadFileBytes(dir.Path() / "out/test.log"); }
    std::string Errors() { return ReadFileBytes(dir.Path() / "err.txt"); }

    TTempDir dir;
};

}  // namespace

TEST_F(TSceneRunnerTest, MetExpectationsExitZeroWithAStampedLogAndPictures)
{
    // The patterns are matched without the time stamp, which is why ^hook can anchor although the
    // file's lines start with a bracket.
    ASSERT_EQ(Run("open entity pics/one.xml\n"
                  "wait 0.5\n"
                  "click 150 150\n"
                  "wait 0.1\n"
                  "expect-log ^hook Pick square -> true$\n"
                  "expect-log ^value square.hit = yes$\n"
                  "shot picture.png\n"),
              0)
        << Errors();
    const std::string log = Log();
    // The clock stands at 0.020 once the entity is open; the wait of 0.5 brings the click to
    // 0.520. The hook carries the same stamp because Pick is answered within that step.
    EXPECT_NE(log.find("[   0.520] input click 150 150\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[   0.520] hook Pick square -> true\n"), std::string::npos) << log;
    EXPECT_FALSE(ReadFileBytes(dir.Path() / "out/picture.png").empty());
    // The run's profiles stay in its output folder.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "out/profile"));
}

TEST_F(TSceneRunnerTest, AnUnmetExpectationExitsOneAndIsCheckedWhereItStands)
{
    // The expectation comes before the click that would meet it.
    EXPECT_EQ(Run("open entity pics/one.xml\n"
                  "expect-log ^hook Pick square\n"
                  "click 150 150\n"
                  "expect-no-log ^hook Pick square\n"),
              1);
    EXPECT_NE(Errors().find("line 2: expect-log '^hook Pick square' not met at 0.020 s"), std::string::npos)
        << Errors();
    EXPECT_NE(Errors().find("line 4: expect-no-log"), std::string::npos) << Errors();
    EXPECT_NE(Log().find("FAILED line 2"), std::string::npos);
}

TEST_F(TSceneRunnerTest, ABadScriptOrMissingContentExitsTwo)
{
    EXPECT_EQ(Run("wait 1\n"), 2);
    EXPECT_NE(Errors().find("no open line"), std::string::npos) << Errors();
    EXPECT_EQ(Run("open entity pics/one.xml\nfly 1 2\n"), 2);
    EXPECT_NE(Errors().find("line 2: unknown command 'fly'"), std::string::npos) << Errors();
    EXPECT_EQ(Run("open nothing here\n"), 2);
    // A well-formed open line whose file is absent counts as a content error, with the same code
    // as a bad script.
    EXPECT_EQ(Run("open entity pics/none.xml\n"), 2);
}
