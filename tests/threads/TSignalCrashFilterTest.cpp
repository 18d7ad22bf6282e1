// The crash handler runs inside a signal handler, on whatever thread faulted:
// under ThreadSanitizer it must make no call that is unsafe there (no heap,
// no C++ file streams, no locks), also when a game was being started and the
// profiles are to be restored.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "engine/app/TAppParams.h"
#include "engine/app/TCrashReport.h"
#include "engine/data/TProfileStore.h"
#include "engine/window/TWindowManager.h"
#include "platform/crash/TSignalCrashFilter.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {
void WriteIntoProtectedPage()
{
    void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

// Crashes a child (on the main thread or on a thread of its own) whose
// standard error goes into a file, and returns that file's text.
std::string CrashAndReadErrors(const fs::path& folder, bool onThread)
{
    const fs::path errors = folder / "child-errors.txt";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDERR_FILENO);
        if (!InstallCrashFilter())
            _exit(3);
        CreateProfileStore();
        ProfileStore()->AddUser("ann");
        ProfileStore()->SetCurrentUser("ann");
        ProfileStore()->SaveAll(false);
        ProfileStore()->gameStarting = true;
        CreateWindowManager();
        if (onThread)
            std::thread(WriteIntoProtectedPage).join();
        else
            WriteIntoProtectedPage();
        _exit(2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
    return ReadFileBytes(errors);
}
} // namespace

TEST(TSignalCrashFilter, HandlerMakesOnlySignalSafeCalls)
{
    for (bool onThread : {false, true}) {
        TSandbox sandbox;
        TScopedEnv home("HOME", sandbox.Dir().Str());
        const std::string errors = CrashAndReadErrors(sandbox.Dir().Path(), onThread);
        EXPECT_EQ(errors.find("ThreadSanitizer"), std::string::npos) << errors;
        EXPECT_EQ(ReadFileBytes(fs::path(AppDataFolder()) / kCrashMarkerName), "message\nrestore\n");
    }
}
