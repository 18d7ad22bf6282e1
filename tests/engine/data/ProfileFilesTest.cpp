#include "engine/data/ProfileFiles.h"

#include <gtest/gtest.h>
#include <md5.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "engine/data/SBinary.h"
#include "engine/data/TProfileStore.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string s;
    char buf[3];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        s += buf;
    }
    return s;
}

std::string Md5Of(const std::string& bytes)
{
    uint8_t d[16];
    MD5_CTX ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    MD5Final(d, &ctx);
    return std::string(reinterpret_cast<char*>(d), 16);
}

std::string Records(const TProfileSection& s)
{
    std::vector<uint8_t> out;
    WriteSectionRecords(s, out);
    return std::string(out.begin(), out.end());
}

void Put(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST(ProfileFiles, RecordsHaveTheirByteLayout)
{
    struct Case {
        std::function<void(TProfileSection&)> fill;
        const char* hex;
    } cases[] = {
        {[](TProfileSection& s) { s.ints["a"] = 5; }, "010100000061" "05000000"},
        {[](TProfileSection& s) { s.strings["k"] = "v"; }, "03010000006b" "0100000076"},
        {[](TProfileSection& s) { s.floats["f"] = 1.0f; }, "020100000066" "0000803f"},
        {[](TProfileSection&) {}, ""},
        // Groups in the order ints, floats, strings, blocks; keys ascending.
        {[](TProfileSection& s) {
             s.strings["s"] = "";
             s.ints["b"] = -1;
             s.ints["a"] = 0;
         },
         "010100000061" "00000000" "010100000062" "ffffffff" "030100000073" "00000000"},
    };
    for (const Case& c : cases) {
        TProfileSection s("t");
        c.fill(s);
        std::vector<uint8_t> out;
        WriteSectionRecords(s, out);
        EXPECT_EQ(Hex(out), c.hex);
    }
}

TEST(ProfileFiles, RecordsRoundTripAndSkipUnknownTags)
{
    TProfileSection s("t");
    s.ints["i"] = -7;
    s.floats["f"] = 0.5f;
    s.strings["s"] = "text";
    auto block = std::make_unique<SBinary>();
    block->WriteBytes(3, "\0\1\2");
    s.binaries["b"] = std::move(block);
    std::string bytes = "\x09" + Records(s) + "\xff";
    TProfileSection back("t");
    ASSERT_TRUE(ReadSectionRecords(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), back));
    EXPECT_EQ(back.ints["i"], -7);
    EXPECT_EQ(back.floats["f"], 0.5f);
    EXPECT_EQ(back.strings["s"], "text");
    ASSERT_TRUE(back.binaries["b"]);
    EXPECT_EQ(back.binaries["b"]->GetSize(), 3u);
    EXPECT_EQ(Records(back), Records(s));
}

TEST(ProfileFiles, LengthsPastTheEndAreReportedAsDamage)
{
    const std::string cases[] = {
        std::string("\x01\x05\x00\x00\x00" "ab", 7),                       // key longer than the rest
        std::string("\x01\x01\x00\x00\x00" "a\x05\x00", 8),               // int cut short
        std::string("\x03\x01\x00\x00\x00" "a\xff\xff\xff\xff" "x", 11),   // huge string length
        std::string("\x04\x01\x00\x00\x00" "a\x00\x00\x00\x80", 10),       // 2 GB block
        std::string("\x04\x01\x00\x00", 4),                               // key length cut short
    };
    for (const std::string& bytes : cases) {
        TProfileSection s("t");
        EXPECT_FALSE(ReadSectionRecords(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), s)) << Hex({bytes.begin(), bytes.end()});
    }
}

TEST(ProfileFiles, CompanionsDifferOnlyInExtension)
{
    EXPECT_EQ(CompanionPath("/home/setset/x.set.d/3.set", "bak"), "/home/setset/x.set.d/3.bak");
    EXPECT_EQ(CompanionPath("/d/3.set", "md5"), "/d/3.md5");
    EXPECT_EQ(CompanionPath("/d/3.set", "bac"), "/d/3.bac");
}

// The states one section's files can be found in, and what verification and
// loading make of them. "old" and "new" are two versions of the section.
TEST(ProfileFiles, VerifyAndLoadFollowTheStateTable)
{
    TSandbox sandbox;
    TProfileSection oldS("x"), newS("x");
    oldS.strings["v"] = "old";
    newS.strings["v"] = "new";
    const std::string oldB = Records(oldS), newB = Records(newS);
    const std::string damaged = std::string("\x03\x01\x00\x00\x00v\xff\x00\x00\x00", 10);
    struct Case {
        const char* what;
        std::map<std::string, std::string> files; // extension -> bytes
        bool verifies;
        const char* loads; // value of v after loading, "" for an empty section
        bool loadOk;
        // What "bac" holds after loading: an undone save keeps the previous
        // version there (empty: not checked).
        std::string bacAfter = "";
    } cases[] = {
        {"never saved", {}, true, "", true},
        {"normal", {{"set", oldB}, {"md5", Md5Of(oldB)}, {"bac", "junk"}}, true, "old", true},
        {"edited set", {{"set", newB}, {"md5", Md5Of(oldB)}}, false, "new", true},
        {"short digest", {{"set", oldB}, {"md5", "0123"}}, false, "old", true},
        {"digest lost", {{"set", oldB}}, false, "old", true},
        {"set lost", {{"md5", Md5Of(oldB)}}, false, "", true},
        {"saving skipped, only bac", {{"bac", oldB}, {"md5", Md5Of(oldB)}}, false, "", true},
        {"stopped after moving set away", {{"bak", oldB}, {"md5", Md5Of(oldB)}, {"bac", "older"}}, true, "old", true,
         "older"},
        {"stopped while writing set", {{"set", newB.substr(0, 4)}, {"bak", oldB}, {"md5", Md5Of(oldB)}, {"bac", "older"}},
         true, "old", true, "older"},
        {"stopped while writing set, no bac yet", {{"set", newB.substr(0, 4)}, {"bak", oldB}, {"md5", Md5Of(oldB)}}, true,
         "old", true, oldB},
        {"stopped while writing new file", {{"set.new", newB.substr(0, 3)}, {"bak", oldB}, {"md5", Md5Of(oldB)}}, true, "old", true},
        {"stopped after new digest", {{"set.new", newB}, {"bak", oldB}, {"md5", Md5Of(newB)}}, true, "new", true},
        {"stopped before rotation", {{"set", newB}, {"bak", oldB}, {"md5", Md5Of(newB)}, {"bac", "older"}}, true, "new",
         true, oldB},
        {"first save stopped while writing", {{"set.new", newB.substr(0, 5)}}, true, "", true},
        {"first save stopped after digest", {{"set.new", newB}, {"md5", Md5Of(newB)}}, true, "new", true},
        {"digest of damaged records", {{"set", damaged}, {"md5", Md5Of(damaged)}}, false, "", false},
    };
    const std::string base = ProfileDataFolder() + "/0";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(ProfileDataFolder());
        fs::create_directories(ProfileDataFolder());
        for (const auto& [ext, bytes] : c.files)
            Put(base + "." + ext, bytes);
        TProfileStore store;
        EXPECT_EQ(store.VerifySection("default"), c.verifies);
        EXPECT_EQ(store.LoadSection("default"), c.loadOk);
        EXPECT_EQ(store.GetString("v", ""), c.loads);
        EXPECT_TRUE(store.FindSection("default")->dirty);
        // Whatever was found, the load leaves no save in progress behind,
        // and a consistent profile stays consistent.
        EXPECT_FALSE(FileExists(base + ".bak"));
        EXPECT_FALSE(FileExists(base + ".set.new"));
        if (!c.bacAfter.empty()) {
            EXPECT_EQ(ReadFileBytes(base + ".bac"), c.bacAfter);
        }
        if (c.verifies) {
            EXPECT_TRUE(store.VerifySection("default"));
        }
    }
}

TEST(ProfileFiles, SaveAllRotatesPreviousVersionIntoBac)
{
    TSandbox sandbox;
    TProfileStore store;
    store.SetString("v", "one");
    ASSERT_TRUE(store.SaveAll(false));
    std::string path = store.FilePath("default");
    std::string first = ReadFileBytes(path);
    store.SetString("v", "two");
    ASSERT_TRUE(store.SaveAll(false));
    EXPECT_EQ(ReadFileBytes(CompanionPath(path, "bac")), first);
    EXPECT_FALSE(FileExists(CompanionPath(path, "bak")));
    EXPECT_EQ(ReadFileBytes(CompanionPath(path, "md5")), Md5Of(ReadFileBytes(path)));
    EXPECT_TRUE(store.VerifySection("default"));
    // An empty dirty section gives an empty file and the digest of no bytes.
    store.FindSection("default")->Clear();
    store.FindSection("default")->dirty = true;
    ASSERT_TRUE(store.SaveSection("default"));
    EXPECT_EQ(ReadFileBytes(path), "");
    EXPECT_EQ(ReadFileBytes(CompanionPath(path, "md5")), Md5Of(""));
}

// A power loss must find the old or the new version too: every rename of a
// save or a recovery is pushed to the disk (the folder synced) before the call
// returns, the digest's rename before the section file is replaced, and a
// file copied in recovery is synced before it takes its name.
TEST(ProfileFiles, RenamesAndCopiesReachTheDiskBeforeReturning)
{
    TSandbox sandbox;
    std::vector<std::pair<std::string, std::string>> steps;
    auto trace = [&](const char* step, const std::string& path) { steps.emplace_back(step, path); };
    auto find = [&](const std::string& step, const std::string& path, size_t from = 0) {
        for (size_t i = from; i < steps.size(); ++i)
            if (steps[i].first == step && steps[i].second == path)
                return i;
        return steps.size();
    };
    TProfileStore store;
    store.SetString("v", "one");
    ASSERT_TRUE(store.SaveAll(false));
    const std::string path = store.FilePath("default"), folder = ProfileDataFolder();
    store.SetString("v", "two");
    SetProfileFileHookForTest(trace);
    ASSERT_TRUE(store.SaveAll(false));
    SetProfileFileHookForTest({});
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), std::make_pair(std::string("sync folder"), folder));
    const size_t digest = find("rename", CompanionPath(path, "md5"));
    const size_t set = find("rename", path, digest);
    ASSERT_LT(set, steps.size());
    EXPECT_LT(find("sync folder", folder, digest), set);

    // A save stopped while the new file was written, with no "bac" yet: the
    // load puts "bak" back and copies it to "bac".
    Put(CompanionPath(path, "bak"), ReadFileBytes(path));
    Put(CompanionPath(path, "md5"), Md5Of(ReadFileBytes(path)));
    Put(path, "cut");
    fs::remove(CompanionPath(path, "bac"));
    steps.clear();
    SetProfileFileHookForTest(trace);
    store.LoadSection("default");
    SetProfileFileHookForTest({});
    EXPECT_EQ(store.GetString("v", ""), "two");
    const std::string copy = CompanionPath(path, "bac") + ".new";
    const size_t synced = find("sync file", copy);
    EXPECT_LT(synced, find("rename", CompanionPath(path, "bac"), synced));
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), std::make_pair(std::string("sync folder"), folder));
    EXPECT_FALSE(FileExists(copy));
}

TEST(ProfileFiles, NosaveMarkerLeavesEveryFileAsItIsUnlessForced)
{
    TSandbox sandbox;
    TProfileStore store;
    store.AddUser("p");
    store.SetCurrentUser("p");
    // As the game starts: "default" is saved, then the sections are loaded.
    store.SaveSection("default");
    store.Reload();
    store.SetString("v", "saved", "p");
    ASSERT_TRUE(store.SaveAll(false));
    const std::string folder = ProfileDataFolder();
    auto snapshot = [&] {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(folder))
            files[e.path().filename().string()] = ReadFileBytes(e.path());
        return files;
    };
    Put(folder + "/nosave.txt", "");
    auto before = snapshot();
    store.SetString("v", "suppressed", "p");
    EXPECT_TRUE(store.SaveAll(false));
    EXPECT_EQ(snapshot(), before);

    // The next start still finds the profile.
    {
        TProfileStore next;
        EXPECT_EQ(next.GetCurrentUser(), "p");
        EXPECT_TRUE(next.VerifySection("p"));
        next.Reload();
        EXPECT_EQ(next.GetString("v", "", "p"), "saved");
    }
    ASSERT_TRUE(store.SaveAll(true));
    TProfileStore forced;
    forced.Reload();
    EXPECT_EQ(forced.GetString("v", "", "p"), "suppressed");
}

TEST(ProfileFiles, UnwritableSectionKeepsPreviousFilesAndReportsFailure)
{
    TSandbox sandbox;
    TProfileStore store;
    store.SetString("v", "kept");
    ASSERT_TRUE(store.SaveAll(false));
    std::string path = store.FilePath("default");
    std::string oldSet = ReadFileBytes(path), oldMd5 = ReadFileBytes(CompanionPath(path, "md5"));
    // A folder where the new file must go makes the write fail.
    fs::create_directories(path + ".new");
    Put(path + ".new/x", "");
    store.SetString("v", "lost");
    EXPECT_FALSE(store.SaveAll(false));
    EXPECT_FALSE(store.SaveSection("default"));
    EXPECT_EQ(ReadFileBytes(path), oldSet);
    EXPECT_EQ(ReadFileBytes(CompanionPath(path, "md5")), oldMd5);
    EXPECT_FALSE(FileExists(CompanionPath(path, "bak")));
    fs::remove_all(path + ".new");
    TProfileStore next;
    EXPECT_EQ(next.GetString("v", ""), "kept");
}

// A player's file number comes from the settings' file, which a hand or a
// damaged disk may have changed: only a number of its own names the player's
// section file, so that no save lands outside the data folder or over the
// file of another section, and the crash restore follows the same rule.
TEST(ProfileFiles, OnlyAFileNumberOfItsOwnNamesAPlayersFile)
{
    TSandbox sandbox;
    const std::string folder = ProfileDataFolder();
    struct Case {
        const char* number;
        bool own;
    } cases[] = {{"2", true},      {"17", true},      {"0", false},  {"1", false}, {"../out", false},
                 {"/tmp/x", false}, {"2/../1", false}, {"-2", false}, {" 2", false}, {"2b", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        fs::remove_all(folder);
        fs::remove_all(fs::path(folder).parent_path() / "out.set");
        {
            TProfileStore store;
            store.AddUser("ann");
            store.AddUser("bob");
            store.SetString("bob_path", c.number);
            EXPECT_EQ(store.FilePath("bob"), c.own ? folder + "/" + c.number + ".set" : "");
            store.SetCurrentUser("ann");
            store.SetString("v", "ann's", "ann");
            ASSERT_TRUE(store.SaveAll(true));
            store.SetCurrentUser("bob");
            store.SetString("v", "bob's", "bob");
            store.SaveAll(true);
        }
        EXPECT_FALSE(FileExists(fs::path(folder).parent_path() / "out.set"));
        TProfileStore next;
        EXPECT_EQ(next.GetString("users", ""), ";ann;bob;");
        next.SetCurrentUser("ann");
        next.Reload();
        EXPECT_EQ(next.GetString("v", "", "ann"), "ann's");
    }
    // A new player never gets a number in use, whatever the counter says.
    fs::remove_all(folder);
    {
        TProfileStore store;
        store.AddUser("ann");
        store.SetString("user_counter", "0");
        store.AddUser("bob");
        EXPECT_EQ(store.GetString("bob_path", ""), "2");
        EXPECT_EQ(store.GetString("user_counter", ""), "3");
    }
    // A crash while such a player's game started restores nothing outside the folder.
    fs::remove_all(folder);
    {
        TProfileStore store;
        store.AddUser("bob");
        store.SetString("bob_path", "../out");
        store.SetCurrentUser("bob");
        ASSERT_TRUE(store.SaveAll(true));
        ASSERT_TRUE(store.SaveAll(true));
    }
    Put(folder + "/../out.bac", "x");
    RestoreProfilesAfterCrash();
    EXPECT_FALSE(FileExists(fs::path(folder).parent_path() / "out.set"));
}
