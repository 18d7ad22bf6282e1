// A save killed at any point must leave a profile that the next start loads as
// either the old or the new version, and that verifies (so the game does not
// report a damaged profile).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "engine/data/ProfileFiles.h"
#include "engine/data/TProfileStore.h"
#include "tests/support/TestSupport.h"

namespace {

// Writes one version of the profile into the store: a value in "default" and
// in the player's section, and a block large enough to be written in pieces.
void Fill(TProfileStore& store, const std::string& version)
{
    store.SetString("v", version);
    store.SetString("v", version, "p");
    std::string block(10000, version[0]);
    store.SetBinary("progress", block.data(), static_cast<uint32_t>(block.size()), "p");
}

// What the next start finds: "default's version/the player's version", "none"
// when nothing was saved yet, "none" for a player whose file is not written
// yet, "BAD" when the files are inconsistent (the game would report a
// damaged profile).
std::string VersionAtNextStart()
{
    TProfileStore store;
    if (!store.VerifySection("default"))
        return "BAD";
    if (store.GetCurrentUser() != "p")
        return "none";
    if (!store.VerifySection("p"))
        return "BAD";
    store.Reload();
    std::string d = store.GetString("v", ""), p = store.GetString("v", "", "p");
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> block(store.GetBinary("progress", size, "p"));
    if (p.empty())
        return block ? "BAD" : d + "/none";
    if (!block || size != 10000 || block[0] != p[0] || block[size - 1] != p[0])
        return "BAD";
    if (!store.VerifySection("default") || !store.VerifySection("p"))
        return "BAD";
    return d + "/" + p;
}

// Profile with the player p current and the version "old" saved.
void SaveOldProfile()
{
    std::filesystem::remove_all(ProfileDataFolder());
    TProfileStore store;
    store.AddUser("p");
    store.SetCurrentUser("p");
    // As the game starts: "default" is saved, then the sections are loaded.
    store.SaveSection("default");
    store.Reload();
    Fill(store, "old");
    ASSERT_TRUE(store.SaveAll(false));
}

// Runs work in a child process and returns whether the child was killed.
template <class Work>
bool RunChild(Work work, int killAfterMicros = -1)
{
    pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    if (killAfterMicros >= 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterMicros));
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace

TEST(ProfileCrash, SaveKilledAtEveryStepLeavesOldOrNewProfile)
{
    TSandbox sandbox;
    int kills = 0;
    for (bool firstSave : {false, true}) {
        for (int step = 1;; ++step) {
            if (firstSave)
                std::filesystem::remove_all(ProfileDataFolder());
            else
                SaveOldProfile();
            bool killed = RunChild([&] {
                TProfileStore store;
                if (firstSave) {
                    // A new player: nothing on disk yet; loading makes the
                    // empty section one to save.
                    store.AddUser("p");
                    store.SetCurrentUser("p");
                    store.LoadSection("p");
                } else {
                    store.Reload();
                }
                Fill(store, "new");
                int steps = 0;
                SetProfileFileHookForTest([&](const char*, const std::string&) {
                    if (++steps == step)
                        raise(SIGKILL);
                });
                store.SaveAll(false);
            });
            std::string found = VersionAtNextStart();
            const std::set<std::string> allowed = firstSave
                ? std::set<std::string>{"none", "new/none", "new/new"}
                : std::set<std::string>{"old/old", "new/old", "new/new"};
            EXPECT_TRUE(allowed.count(found)) << "step " << step << ": " << found;
            if (!killed) {
                EXPECT_EQ(found, "new/new");
            }
            if (!killed)
                break;
            ++kills;
        }
    }
    std::printf("killed %d saves at every step\n", kills);
    EXPECT_GT(kills, 20);
}

TEST(ProfileCrash, SavesKilledAtRandomTimesLeaveOneOfTheVersions)
{
    TSandbox sandbox;
    SaveOldProfile();
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> delay(0, 15000);
    int kills = 0;
    for (int round = 0; round < 200; ++round) {
        // The child saves the versions a and b by turns until it is killed.
        bool killed = RunChild(
            [] {
                TProfileStore store;
                store.Reload();
                for (int i = 0;; ++i) {
                    Fill(store, i % 2 ? "bbb" : "aaa");
                    store.SaveAll(false);
                }
            },
            delay(random));
        ASSERT_TRUE(killed);
        ++kills;
        std::string found = VersionAtNextStart();
        std::string d = found.substr(0, found.find('/'));
        std::string p = found.find('/') == std::string::npos ? "" : found.substr(found.find('/') + 1);
        EXPECT_TRUE(d == "old" || d == "aaa" || d == "bbb") << "round " << round << ": " << found;
        EXPECT_TRUE(p == "old" || p == "aaa" || p == "bbb") << "round " << round << ": " << found;
    }
    std::printf("killed %d saves at random times\n", kills);
}
