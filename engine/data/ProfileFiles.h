#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TProfileSection;

// The files behind the profile store. A section file is a run of records to
// the end of the file, with no header: a tag byte (1 int, 2 float, 3 string,
// 4 byte block), a u32 key length and the key, then an i32, an f32, a u32
// length and the text, or a u32 size and the bytes. All ints, then floats,
// strings and blocks, each group in ascending key order.
//
// Beside "N.set" lie its companions: "N.md5" (the 16-byte MD5 of the file),
// "N.bak" (the previous version while a save runs), "N.bac" (the previous
// version after a completed save), and while a file is being written
// "N.set.new" and "N.md5.new". A new section file is written whole under its
// ".new" name, its digest is put in place by one rename, and only then does
// the new file replace the old by another; so a save killed at any point
// leaves files from which the next load keeps either the old or the new
// version, with a digest that matches what it keeps.

void WriteSectionRecords(const TProfileSection& section, std::vector<uint8_t>& out);
// Adds the records to the section. False when a length runs past the end of
// the bytes (a damaged file); records before the damage are kept. Unknown
// tag bytes are skipped.
bool ReadSectionRecords(const uint8_t* bytes, size_t size, TProfileSection& section);

// "$XDG_DATA_HOME/Quillmoor.Sablemere" (else "~/.local/share/...").
std::string ProfileDataFolder();
// Creates the data folder when missing (failure ignored).
void CreateProfileDataFolder();
// The path with the extension of its file name ("set") replaced.
std::string CompanionPath(const std::string& setPath, const char* extension);

// Writes the bytes as the new section file with its digest; false (with a
// message) when it could not, the previous files then left as they were.
bool WriteSectionFiles(const std::string& setPath, const std::vector<uint8_t>& bytes);
// Finishes or undoes a save that was interrupted, leaving at most "set" and
// its digest (and "bac").
void RecoverSectionFiles(const std::string& setPath);
// Whether the section's files are consistent (see TProfileStore::VerifySection).
// Reads only; judges what RecoverSectionFiles would keep.
bool CheckSectionFiles(const std::string& setPath);
// Deletes the section file and every companion.
void DeleteSectionFiles(const std::string& setPath);
// After a crash while a game was being started from the profile: the section
// "default" and the player who was current (as "0.set" names them) go back to
// their last completed saves, their "bac" companions, when both have one.
void RestoreProfilesAfterCrash();

// File helpers with the meanings the profile code relies on.
bool FileExists(const std::string& path);
// Moves a file; refuses (false) when the target exists.
bool MoveFileNoReplace(const std::string& from, const std::string& to);
// Moves a file over the target in one step.
bool MoveFileReplace(const std::string& from, const std::string& to);
// Copies a file over the target in one step (a synced copy, then a rename).
bool CopyFileReplace(const std::string& from, const std::string& to);
bool DeleteFileIfAny(const std::string& path);

// Called before each step of writing, syncing or moving profile files, with
// the step ("write", "sync file", "rename", "delete", "sync folder") and the
// path it acts on (the new name of a rename): lets a test stop a save at any
// point or follow its order. An empty function removes it.
using TProfileFileHook = std::function<void(const char* step, const std::string& path)>;
void SetProfileFileHookForTest(TProfileFileHook hook);
