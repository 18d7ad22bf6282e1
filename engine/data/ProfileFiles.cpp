#include "engine/data/ProfileFiles.h"

#include <fcntl.h>
#include <md5.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/data/SBinary.h"
#include "engine/data/TProfileStore.h"
#include "engine/util/Log.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kDigestSize = 16;
// Pieces in which a section file is written; each piece is one step for the test hook.
constexpr size_t kWriteChunk = 4096;

enum ERecordTag : uint8_t { kTagInt = 1, kTagFloat = 2, kTagString = 3, kTagBlock = 4 };

// Test-only interruption point (see SetProfileFileHookForTest).
TProfileFileHook& FileHook()
{
    static TProfileFileHook hook;
    return hook;
}

void Step(const char* step, const std::string& path)
{
    if (FileHook())
        FileHook()(step, path);
}

// Pushes a folder's entries (the renames and deletions in it) to the disk, so
// that a power loss, not only a killed process, finds them done.
void SyncFolder(const std::string& path)
{
    const std::string folder = fs::path(path).parent_path().string();
    Step("sync folder", folder);
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (fsync(fd) != 0)
        LogErrorOnce("profile: cannot sync the folder %s", folder.c_str());
    close(fd);
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutBytes(std::vector<uint8_t>& out, const void* p, size_t n)
{
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}

void PutKey(std::vector<uint8_t>& out, uint8_t tag, const std::string& key)
{
    out.push_back(tag);
    PutU32(out, static_cast<uint32_t>(key.size()));
    PutBytes(out, key.data(), key.size());
}

// Bounds-checked reader over the bytes of a section file.
struct SRecordReader {
    const uint8_t* p;
    size_t left;

    bool U32(uint32_t& v)
    {
        if (left < 4)
            return false;
        std::memcpy(&v, p, 4);
        p += 4;
        left -= 4;
        return true;
    }
    bool Bytes(uint32_t n, const uint8_t*& out)
    {
        if (n > left)
            return false;
        out = p;
        p += n;
        left -= n;
        return true;
    }
    bool Text(std::string& out)
    {
        uint32_t n = 0;
        const uint8_t* b = nullptr;
        if (!U32(n) || !Bytes(n, b))
            return false;
        // A NUL among the characters ends the string, as the file helpers read it.
        out.assign(reinterpret_cast<const char*>(b), strnlen(reinterpret_cast<const char*>(b), n));
        return true;
    }
};

bool ReadRecord(SRecordReader& in, uint8_t tag, TProfileSection& section)
{
    std::string key;
    if (!in.Text(key))
        return false;
    uint32_t n = 0;
    const uint8_t* b = nullptr;
    switch (tag) {
    case kTagInt:
        if (!in.U32(n))
            return false;
        section.ints[key] = static_cast<int32_t>(n);
        return true;
    case kTagFloat: {
        if (!in.U32(n))
            return false;
        float f;
        std::memcpy(&f, &n, 4);
        section.floats[key] = f;
        return true;
    }
    case kTagString:
        return in.Text(section.strings[key]);
    default:
        if (!in.U32(n) || !in.Bytes(n, b))
            return false;
        auto block = std::make_unique<SBinary>();
        block->WriteBytes(n, b);
        block->Rewind();
        section.binaries[key] = std::move(block);
        return true;
    }
}

bool ReadAll(const std::string& path, std::vector<uint8_t>& out)
{
    out.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

void Digest(const std::vector<uint8_t>& bytes, uint8_t out[kDigestSize])
{
    MD5_CTX ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, bytes.data(), bytes.size());
    MD5Final(out, &ctx);
}

// Whether the file exists and its MD5 equals the digest.
bool FileMatches(const std::string& path, const std::vector<uint8_t>& digest)
{
    std::vector<uint8_t> bytes;
    if (digest.size() != kDigestSize || !ReadAll(path, bytes))
        return false;
    uint8_t d[kDigestSize];
    Digest(bytes, d);
    return std::memcmp(d, digest.data(), kDigestSize) == 0;
}

// Writes a whole file and pushes it to the disk; false when any step fails.
bool WriteWhole(const std::string& path, const uint8_t* bytes, size_t size)
{
    Step("write", path);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = true;
    for (size_t done = 0; ok && done < size; done += kWriteChunk) {
        size_t n = std::min(kWriteChunk, size - done);
        ok = std::fwrite(bytes + done, 1, n, f) == n && std::fflush(f) == 0;
        Step("write", path);
    }
    Step("sync file", path);
    ok = ok && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

// What the files of one section look like, and which version a load keeps.
struct SSectionFiles {
    std::string set, bak, bac, md5, newSet, newMd5;
    std::vector<uint8_t> digest; // empty when there is no whole digest

    explicit SSectionFiles(const std::string& path)
        : set(path), bak(CompanionPath(path, "bak")), bac(CompanionPath(path, "bac")),
          md5(CompanionPath(path, "md5")), newSet(path + ".new"), newMd5(CompanionPath(path, "md5") + ".new")
    {
        if (!ReadAll(md5, digest) || digest.size() != kDigestSize)
            digest.clear();
    }
    bool HasDigest() const { return !digest.empty(); }
    // The new file was written whole and its digest is in place: the save
    // got past its point of no return.
    bool NewFileCommitted() const { return FileExists(newSet) && FileMatches(newSet, digest); }
    bool SetCommitted() const { return FileExists(bak) && FileExists(set) && FileMatches(set, digest); }
    // The file that the next load keeps, or "" when there is none.
    std::string Survivor() const
    {
        if (NewFileCommitted())
            return newSet;
        if (SetCommitted())
            return set;
        if (FileExists(bak))
            return bak;
        return FileExists(set) ? set : "";
    }
};

// A save was interrupted after the section file had moved to "bak".
void RestoreOrRotate(const SSectionFiles& files)
{
    if (FileExists(files.set) && FileMatches(files.set, files.digest)) {
        // The new version was complete; only the rotation of the old one was left.
        DeleteFileIfAny(files.bac);
        MoveFileNoReplace(files.bak, files.bac);
    } else {
        // The save is undone: "bak" (the version before it) becomes the
        // section file again, and "bac" keeps the version before that; only
        // when there is none yet does it get a copy.
        if (!FileExists(files.bac))
            CopyFileReplace(files.bak, files.bac);
        DeleteFileIfAny(files.set);
        MoveFileNoReplace(files.bak, files.set);
    }
    SyncFolder(files.set);
}

// A file number as the settings' file should hold it: decimal digits only.
// Anything else comes from an edited or damaged file and could name a file
// outside the data folder.
bool PlainFileNumber(const std::string& number)
{
    return !number.empty() && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool HoldsWholeRecords(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadAll(path, bytes))
        return false;
    TProfileSection probe("probe");
    return ReadSectionRecords(bytes.data(), bytes.size(), probe);
}

} // namespace

void SetProfileFileHookForTest(TProfileFileHook hook) { FileHook() = std::move(hook); }

void WriteSectionRecords(const TProfileSection& section, std::vector<uint8_t>& out)
{
    for (const auto& [key, v] : section.ints) {
        PutKey(out, kTagInt, key);
        PutU32(out, static_cast<uint32_t>(v));
    }
    for (const auto& [key, v] : section.floats) {
        PutKey(out, kTagFloat, key);
        PutBytes(out, &v, 4);
    }
    for (const auto& [key, v] : section.strings) {
        PutKey(out, kTagString, key);
        PutU32(out, static_cast<uint32_t>(v.size()));
        PutBytes(out, v.data(), v.size());
    }
    for (const auto& [key, block] : section.binaries) {
        PutKey(out, kTagBlock, key);
        PutU32(out, block->GetSize());
        PutBytes(out, block->GetData(), block->GetSize());
    }
}

bool ReadSectionRecords(const uint8_t* bytes, size_t size, TProfileSection& section)
{
    SRecordReader in{bytes, size};
    while (in.left > 0) {
        uint8_t tag = *in.p++;
        --in.left;
        if (tag < kTagInt || tag > kTagBlock)
            continue;
        if (!ReadRecord(in, tag, section))
            return false;
    }
    return true;
}

std::string ProfileDataFolder()
{
    std::string base(".");
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base.assign(xdg);
    else if (const char* home = std::getenv("HOME"); home && *home)
        base.assign(home).append("/.local/share");
    return base.append("/Quillmoor.Sablemere");
}

void CreateProfileDataFolder()
{
    std::error_code ec;
    fs::create_directories(ProfileDataFolder(), ec);
}

std::string CompanionPath(const std::string& setPath, const char* extension)
{
    return fs::path(setPath).replace_extension(extension).string();
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool MoveFileNoReplace(const std::string& from, const std::string& to)
{
    Step("rename", to);
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

bool MoveFileReplace(const std::string& from, const std::string& to)
{
    Step("rename", to);
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool CopyFileReplace(const std::string& from, const std::string& to)
{
    // Written whole and synced under a name of its own, then put in place by
    // one rename: the target is never seen half copied.
    std::vector<uint8_t> bytes;
    const std::string temporary = to + ".new";
    if (!ReadAll(from, bytes) || !WriteWhole(temporary, bytes.data(), bytes.size())) {
        DeleteFileIfAny(temporary);
        return false;
    }
    if (!MoveFileReplace(temporary, to)) {
        DeleteFileIfAny(temporary);
        return false;
    }
    SyncFolder(to);
    return true;
}

bool DeleteFileIfAny(const std::string& path)
{
    Step("delete", path);
    return std::remove(path.c_str()) == 0;
}

bool WriteSectionFiles(const std::string& setPath, const std::vector<uint8_t>& bytes)
{
    SSectionFiles files(setPath);
    uint8_t digest[kDigestSize];
    Digest(bytes, digest);
    // The new file first, whole, under its own name; then its digest by one
    // rename; from then on a load finishes this save rather than undoing it.
    if (!WriteWhole(files.newSet, bytes.data(), bytes.size())) {
        LogError("profile: could not write %s", files.newSet.c_str());
        DeleteFileIfAny(files.newSet);
        return false;
    }
    if (!WriteWhole(files.newMd5, digest, kDigestSize) || !MoveFileReplace(files.newMd5, files.md5)) {
        LogError("profile: could not write %s", files.md5.c_str());
        DeleteFileIfAny(files.newMd5);
        DeleteFileIfAny(files.newSet);
        return false;
    }
    // The digest's rename is on the disk before the section file is replaced.
    SyncFolder(files.set);
    if (!MoveFileReplace(files.newSet, files.set)) {
        // The digest already names the new file; a load finishes the move.
        LogError("profile: could not replace %s", files.set.c_str());
        return false;
    }
    SyncFolder(files.set);
    return true;
}

void RecoverSectionFiles(const std::string& setPath)
{
    SSectionFiles files(setPath);
    bool moved = false;
    if (FileExists(files.newSet)) {
        moved = true;
        if (files.NewFileCommitted())
            MoveFileReplace(files.newSet, files.set);
        else
            DeleteFileIfAny(files.newSet);
    }
    if (FileExists(files.newMd5)) {
        moved = true;
        DeleteFileIfAny(files.newMd5);
    }
    if (FileExists(files.bak))
        RestoreOrRotate(files);
    else if (moved)
        SyncFolder(files.set);
}

bool CheckSectionFiles(const std::string& setPath)
{
    SSectionFiles files(setPath);
    std::string survivor = files.Survivor();
    if (survivor.empty())
        return !FileExists(files.md5);
    if (!files.HasDigest() || !FileMatches(survivor, files.digest))
        return false;
    if (!HoldsWholeRecords(survivor)) {
        LogError("profile: damaged section file %s", survivor.c_str());
        return false;
    }
    return true;
}

void RestoreProfilesAfterCrash()
{
    const std::string defaultSet = ProfileDataFolder() + "/0.set";
    RecoverSectionFiles(defaultSet);
    // The player who was current: the settings as the game start saved them.
    std::vector<uint8_t> bytes;
    TProfileSection settings("default");
    if (ReadAll(defaultSet, bytes))
        ReadSectionRecords(bytes.data(), bytes.size(), settings);
    const std::string user = settings.strings["cur_user"];
    const std::string number = user.empty() || user == "default" ? "0" : settings.strings[user + "_path"];
    if (!PlainFileNumber(number))
        return;
    const std::string userSet = ProfileDataFolder() + "/" + number + ".set";
    RecoverSectionFiles(userSet);
    if (!FileExists(CompanionPath(userSet, "bac")) || !FileExists(CompanionPath(defaultSet, "bac")))
        return;
    for (const std::string& set : {userSet, defaultSet}) {
        if (!ReadAll(CompanionPath(set, "bac"), bytes) || !WriteSectionFiles(set, bytes))
            LogError("profile: could not restore %s from its backup", set.c_str());
        if (userSet == defaultSet)
            break;
    }
}

void DeleteSectionFiles(const std::string& setPath)
{
    SSectionFiles files(setPath);
    for (const std::string& p : {files.set, files.bak, files.bac, files.md5, files.newSet, files.newMd5,
                                 files.bac + ".new"})
        DeleteFileIfAny(p);
    SyncFolder(files.set);
}

// The file side of the profile store.

bool TProfileStore::OwnsFileNumber(const std::string& player, const std::string& number) const
{
    if (!PlainFileNumber(number) || number == "0")
        return false;
    const std::string users = GetString("users", "");
    size_t start = 1;
    for (size_t end; start < users.size() && (end = users.find(';', start)) != std::string::npos; start = end + 1) {
        const std::string name = users.substr(start, end - start);
        if (name == player)
            return true;
        if (!name.empty() && GetString(name + "_path", "") == number)
            return false;
    }
    return true;
}

std::string TProfileStore::FilePath(const std::string& section) const
{
    CreateProfileDataFolder();
    std::string number = section == "default" ? "0" : GetString(section + "_path", "");
    if (number.empty())
        return "";
    if (section != "default" && !OwnsFileNumber(section, number)) {
        LogErrorOnce("profile: the file number \"%s\" of %s is not its own: its progress is neither read nor saved",
                     number.c_str(), section.c_str());
        return "";
    }
    return ProfileDataFolder() + "/" + number + ".set";
}

bool TProfileStore::SaveSection(const std::string& name)
{
    TProfileSection* section = FindSection(name);
    if (!section || !section->dirty)
        return true;
    std::string path = FilePath(name);
    if (path.empty())
        return true;
    RecoverSectionFiles(path);
    std::vector<uint8_t> bytes;
    WriteSectionRecords(*section, bytes);
    return WriteSectionFiles(path, bytes);
}

bool TProfileStore::SaveAll(bool force)
{
    if (loading)
        return true;
    // The marker suppresses saving altogether: the files stay as they are.
    if (!force && FileExists(ProfileDataFolder() + "/nosave.txt"))
        return true;
    bool ok = true;
    for (const std::string& name : {std::string("default"), currentUser}) {
        TProfileSection* section = FindSection(name);
        std::string path = section && section->dirty ? FilePath(name) : "";
        if (path.empty())
            continue;
        RecoverSectionFiles(path);
        std::string bak = CompanionPath(path, "bak"), bac = CompanionPath(path, "bac");
        bool moved = MoveFileNoReplace(path, bak);
        std::vector<uint8_t> bytes;
        WriteSectionRecords(*section, bytes);
        if (!WriteSectionFiles(path, bytes)) {
            if (moved) {
                MoveFileNoReplace(bak, path);
                SyncFolder(path);
            }
            ok = false;
            continue;
        }
        if (moved) {
            DeleteFileIfAny(bac);
            MoveFileNoReplace(bak, bac);
            SyncFolder(path);
        }
        if (currentUser == "default")
            break;
    }
    return ok;
}

bool TProfileStore::LoadSection(const std::string& name)
{
    TProfileSection& section = Section(name);
    section.Clear();
    section.dirty = true;
    std::string path = FilePath(name);
    if (path.empty())
        return true;
    RecoverSectionFiles(path);
    std::vector<uint8_t> bytes;
    if (!ReadAll(path, bytes))
        return true;
    if (!ReadSectionRecords(bytes.data(), bytes.size(), section)) {
        LogError("profile: damaged section file %s", path.c_str());
        section.Clear();
        section.dirty = true;
        return false;
    }
    return true;
}

bool TProfileStore::VerifySection(const std::string& name) const
{
    std::string path = FilePath(name);
    return path.empty() || CheckSectionFiles(path);
}
