#pragma once
#include <cstdint>
#include <cstdio>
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

    // A name listed twice keeps its first entry. Offsets and lengths come as
    // the index text gives them (decimal, truncated); negative ones never match.
    void AddIndexEntry(const std::string& name, int64_t entry, int64_t len);
    // The entry of a key; when the exact key is absent, the one key that
    // differs from it only in ASCII case. Null when neither exists.
    const SEntry* FindEntry(const std::string& key) const;

    bool HasXmlArchive() const { return !xmlArchive.empty(); }
    bool HasDynArchive() const { return !dynArchive.empty(); }
    int VolumeCount() const { return static_cast<int>(volumes.size()); }
    size_t IndexSize() const { return index.size(); }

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
