#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The packed archives in "assets/": the description archive and the
// dynamic-object archive, read whole into memory, and the numbered picture
// volumes, kept open and read on demand; plus the index that maps packed file
// names (with backslashes) to (offset, length). Owned by the asset manager.
// Every offset and length from the index is checked against the bytes that
// are really there: a damaged entry gives null and one line on stderr.
class TXmlNode;

class TPackedArchives {
public:
    struct SEntry {
        int64_t entry = 0;
        int64_t len = 0;
    };

    TPackedArchives() = default;
    ~TPackedArchives();
    TPackedArchives(const TPackedArchives&) = delete;
    TPackedArchives& operator=(const TPackedArchives&) = delete;

    // Reads "assets/globalxml.dat" and "assets/globaldyn.dat" whole (a missing
    // file leaves that archive empty) and opens the volumes "assets/global" + N
    // + ".dat" for N = 1, 2, ... up to the first that does not open.
    void Open();
    // Sets an archive's bytes directly (tests, fuzzing).
    void SetXmlArchive(std::vector<uint8_t> bytes) { xmlArchive = std::move(bytes); }
    void SetDynArchive(std::vector<uint8_t> bytes) { dynArchive = std::move(bytes); }

    // Adds a volume behind the others (takes the file; tests and fuzzing).
    void AddVolume(std::FILE* file);

    // Reads the index tree: every child of every "GLOBAL" element is a packed
    // file with "name", "entry" and "len"; a "PNG" child is a picture whose "w"
    // and "h" go to pictureSize. Pictures under "assets\logo" stay loose: only
    // their size is passed on.
    void ReadIndex(TXmlNode& root, const std::function<void(const std::string& name, float w, float h)>& pictureSize);
    // A name listed twice keeps its first entry. Offsets and lengths come as
    // the index text gives them (decimal, truncated); negative ones never match.
    void AddIndexEntry(const std::string& name, int64_t entry, int64_t len);
    // The entry of a key; when the exact key is absent, the one key that
    // differs from it only in ASCII case. Null when neither exists.
    const SEntry* FindEntry(const std::string& key) const;

    bool HasXmlArchive() const { return !xmlArchive.empty(); }
    bool HasDynArchive() const { return !dynArchive.empty(); }
    int VolumeCount() const { return static_cast<int>(volumes.size()); }
    size_t ArchiveBytes() const { return xmlArchive.size() + dynArchive.size(); }
    const std::map<std::string, SEntry>& Index() const { return index; }

    // The bytes of a packed description or dynamic-object file inside its
    // archive (valid while the archives live), or null when the name is not
    // indexed or its entry does not lie inside the archive.
    const uint8_t* XmlData(const std::string& key, uint32_t& size) const;
    const uint8_t* DynData(const std::string& key, uint32_t& size) const;
    // A new copy of a packed picture read from the volumes, or null when the
    // name is not indexed, its entry does not lie wholly inside one volume, or
    // the volume yields fewer bytes than the entry says.
    std::unique_ptr<uint8_t[]> ReadPicture(const std::string& key, uint32_t& size);

private:
    struct SVolume {
        std::FILE* file = nullptr;
        int64_t size = 0;
    };

    const uint8_t* Slice(const std::vector<uint8_t>& archive, const char* what,
                         const std::string& key, uint32_t& size) const;

    std::map<std::string, SEntry> index;
    std::map<std::string, std::string> lowerKeys; // lower-case key -> first key of that spelling
    std::vector<SVolume> volumes;
    std::vector<uint8_t> xmlArchive;
    std::vector<uint8_t> dynArchive;
};

// The whole file at a path, or false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
