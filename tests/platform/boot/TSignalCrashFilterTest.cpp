#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/app/TAppParams.h"
#include "engine/app/TCrashReport.h"
#include "engine/data/ProfileFiles.h"
#include "engine/data/TProfileStore.h"
#include "engine/window/TWindowManager.h"
#include "platform/crash/TSignalCrashFilter.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {
// The test's message box: leaves a file behind so the parent sees it was shown.
void RecordMessage(const char*, const char* text)
{
    std::ofstream(fs::current_path() / "message.txt") << text;
}

// Runs the body in a child process with the crash filter installed and
// returns the signal that ended the child (0 when it exited).
int CrashInChild(const std::function<void()>& body)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!InstallCrashFilter() || !PinExceptionFilter())
            _exit(3);
        SetCrashMessageBox(RecordMessage);
        body();
        _exit(2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// A write into a page that may not be written: a real memory fault.
void WriteIntoProtectedPage()
{
    void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
} // namespace

TEST(TSignalCrashFilter, TwoCrashesAppendTwoReportsAndNumberTheDumps)
{
    TSandbox sandbox;
    TScopedEnv home("HOME", sandbox.Dir().Str());
    fs::create_directories(sandbox.Dir().Path() / "Desktop");
    EXPECT_EQ(CrashInChild(WriteIntoProtectedPage), SIGSEGV);
    EXPECT_EQ(CrashInChild([] { abort(); }), SIGABRT);

    const fs::path desktop = sandbox.Dir().Path() / "Desktop";
    const std::string log = ReadFileBytes(desktop / "dump.log");
    EXPECT_EQ(Count(log, "\n Type:  \n"), 2);
    EXPECT_EQ(Count(log, "Param0: 1 (dec 1) \n"), 1) << log;   // the write flag of the memory fault
    EXPECT_EQ(Count(log, "Param1: "), 1) << log;               // the abort carries no parameters
    EXPECT_EQ(Count(log, "VornStart(): "), 2);
    EXPECT_EQ(Count(log, "VornEvent(): "), 2);
    EXPECT_EQ(Count(log, desktop.string() + "/dump_"), 2);
    EXPECT_TRUE(fs::exists(desktop / "dump__call_stack0.dmp"));
    EXPECT_TRUE(fs::exists(desktop / "dump__call_stack1.dmp"));
    EXPECT_FALSE(fs::exists(desktop / "dump__call_stack2.dmp"));
    const std::string dump = ReadFileBytes(desktop / "dump__call_stack0.dmp");
    EXPECT_NE(dump.find("backtrace:\n"), std::string::npos);
    EXPECT_NE(dump.find("registers"), std::string::npos);
    // Without a window manager the engine had not started: no message.
    EXPECT_FALSE(fs::exists(sandbox.Dir().Path() / "message.txt"));
}

TEST(TSignalCrashFilter, NoDesktopThenReportGoesToTheProfileFolder)
{
    TSandbox sandbox;
    TScopedEnv home("HOME", (sandbox.Dir().Path() / "nohome").string());
    fs::create_directories(AppDataFolder());
    EXPECT_EQ(CrashInChild([] { raise(SIGFPE); }), SIGFPE);
    EXPECT_NE(ReadFileBytes(fs::path(AppDataFolder()) / "dump.log").find("Adress: "), std::string::npos);
    EXPECT_TRUE(fs::exists(fs::path(AppDataFolder()) / "dump__call_stack0.dmp"));
}

// Writes the version "old" and then "new" of "default" and of the player ann,
// each with a completed save: "bac" holds old, the section files new.
void SaveTwoVersions()
{
    CreateProfileStore();
    ProfileStore()->AddUser("ann");
    ProfileStore()->SetCurrentUser("ann");
    ProfileStore()->LoadSection("ann");
    for (const char* version : {"old", "new"}) {
        ProfileStore()->SetString("v", version);
        ProfileStore()->SetString("v", version, "ann");
        ProfileStore()->SaveAll(false);
    }
    // As the main menu starts a game: the settings are saved first.
    ProfileStore()->SaveSection("default");
}

// What the next start loads: "default's version/ann's version".
std::string VersionAtNextStart()
{
    TProfileStore store;
    store.Reload();
    return store.GetString("v", "") + "/" + store.GetString("v", "", "ann");
}

// A crash while a game is being started from the profile puts both profiles
// back to their last completed saves; the next start loads that version and
// shows the message. The handler itself only leaves a marker.
TEST(TSignalCrashFilter, CrashWhileGameStartsThenNextStartLoadsThePreviousSave)
{
    for (bool starting : {true, false}) {
        SCOPED_TRACE(starting);
        TSandbox sandbox;
        TScopedEnv home("HOME", sandbox.Dir().Str());
        const int sig = CrashInChild([&] {
            SaveTwoVersions();
            ProfileStore()->gameStarting = starting;
            CreateWindowManager();
            raise(SIGSEGV);
        });
        EXPECT_EQ(sig, SIGSEGV);
        EXPECT_FALSE(fs::exists(sandbox.Dir().Path() / "message.txt"));   // not from inside the handler
        EXPECT_EQ(ReadFileBytes(fs::path(AppDataFolder()) / kCrashMarkerName), starting ? "message\nrestore\n" : "message\n");
        EXPECT_EQ(VersionAtNextStart(), "new/new");   // nothing was touched yet

        SetCrashMessageBox(RecordMessage);
        EXPECT_TRUE(FinishCrashRecovery());
        SetCrashMessageBox(nullptr);
        EXPECT_EQ(VersionAtNextStart(), starting ? "old/old" : "new/new");
        EXPECT_NE(ReadFileBytes(sandbox.Dir().Path() / "message.txt").find("Please send dump.log"), std::string::npos);
        EXPECT_FALSE(fs::exists(fs::path(AppDataFolder()) / kCrashMarkerName));
        EXPECT_FALSE(FinishCrashRecovery());
        TProfileStore store;
        EXPECT_TRUE(store.VerifySection("default"));
        EXPECT_TRUE(store.VerifySection("ann"));
    }
}

// With a helper set, the filter starts it (once the marker is written) with
// its argument, in a process of its own.
TEST(TSignalCrashFilter, CrashStartsTheHelperWithItsArgument)
{
    TSandbox sandbox;
    TScopedEnv home("HOME", sandbox.Dir().Str());
    const fs::path script = sandbox.Dir().Write("helper.sh", "#!/bin/sh\nprintf '%s' \"$1\" > helper.out.tmp\n"
                                                                  "mv helper.out.tmp helper.out\n");
    fs::permissions(script, fs::perms::owner_all);
    const int sig = CrashInChild([&] {
        SetCrashHelper(script.c_str(), "--after-crash");
        CreateWindowManager();
        raise(SIGSEGV);
    });
    EXPECT_EQ(sig, SIGSEGV);
    const fs::path out = sandbox.Dir().Path() / "helper.out";
    for (int i = 0; i < 500 && !fs::exists(out); ++i)
        usleep(10000);
    EXPECT_EQ(ReadFileBytes(out), "--after-crash");
    EXPECT_TRUE(fs::exists(fs::path(AppDataFolder()) / kCrashMarkerName));
}

TEST(TSignalCrashFilter, ReplacedHandlerThenPinPutsOursBack)
{
    TSandbox sandbox;
    TScopedEnv home("HOME", sandbox.Dir().Str());
    const int sig = CrashInChild([] {
        signal(SIGSEGV, SIG_IGN);
        if (!PinExceptionFilter())
            _exit(4);
        raise(SIGSEGV);
    });
    EXPECT_EQ(sig, SIGSEGV);
    EXPECT_TRUE(fs::exists(fs::path(AppDataFolder()) / "dump__call_stack0.dmp"));
}
