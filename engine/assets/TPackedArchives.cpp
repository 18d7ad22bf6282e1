/*
 * Finds packed files by name and returns their bytes from three stores: two archives held in
 * memory and a row of picture volumes read from disk. Open fills the stores and ReadIndex fills
 * one common index; both must have run before a lookup can succeed. An index entry does not say
 * which store it belongs to: the method the caller picks decides what the offset is measured
 * against. The archive lookups return pointers into memory owned here, while ReadPicture returns a
 * copy the caller owns.
 */
#include "engine/assets/TPackedArchives.h"

#include <filesystem>

#include "engine/assets/AssetPath.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"

namespace {

// Largest entry we accept: an archive entry is one file, and nothing of ours
// comes near this; it also keeps a damaged length from asking for gigabytes.
constexpr int64_t kMaxEntryBytes = int64_t(1) << 30;

// Compares len with the room left instead of adding entry and len, a sum that could overflow for
// damaged numbers. With an extent of 100, entry 90 and len 10 fit, but len 11 does not. The cap on
// len also lets callers narrow it to 32 bits.
bool FitsInside(int64_t entry, int64_t len, int64_t extent)
{
    return entry >= 0 && len >= 0 && len <= kMaxEntryBytes && entry <= extent && len <= extent - entry;
}

// Index numbers are decimal text truncated toward zero; text that is no
// number in range gives -1, which matches no entry.
int64_t IndexNumber(const TXmlNode& node, const char* attribute)
{
    // "12.7" gives 12. A NaN fails both comparisons and so gives -1, and the upper bound lies
    // below the int64_t maximum, which keeps the cast defined.
    double v = ParseDouble(node.GetAttribute(attribute));
    return v >= 0 && v < 9.0e18 ? static_cast<int64_t>(v) : -1;
}

// A picture's width or height in pixels, held where a sheet's corners are.
float PictureSide(const TXmlNode& node, const std::string& name, const char* attribute)
{
    return static_cast<float>(ReadNumber("archive", "global.xmla", NamedAttribute(name, attribute),
                                         node.GetAttribute(attribute), {0, kMaxLayerCoordinate}));
}

} // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    // A folder opens but measures as a huge length: it is not a file to read.
    std::error_code ec;
    // A missing file returns here without a log line and with out untouched; only a file that
    // opens and then fails to read is logged and leaves out empty.
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    // ftell reports failure as -1, which must be caught before the length is turned into an
    // unsigned size.
    long length = ok ? std::ftell(f) : -1;
    ok = ok && length >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<size_t>(length));
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    if (!ok) {
        out.clear();
        LogError("assets: could not read %s", path.c_str());
    }
    return ok;
}

TPackedArchives::~TPackedArchives()
{
    for (SVolume& v : volumes)
        std::fclose(v.file);
}

void TPackedArchives::AddVolume(std::FILE* f)
{
    // If the end cannot be sought, the size stays 0 and ReadPicture passes over the volume. The
    // order of calls matters, since a picture's offset counts through the volumes in the order
    // they were added.
    SVolume volume{f, 0};
    if (std::fseek(f, 0, SEEK_END) == 0)
        volume.size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    volumes.push_back(volume);
}

void TPackedArchives::ReadIndex(TXmlNode& root, const std::function<void(const std::string&, float, float)>& pictureSize)
{
    TXmlNode* group = nullptr;
    while (root.NextChild(&group)) {
        if (!group->IsName("GLOBAL"))
            continue;
        TXmlNode* file = nullptr;
        while (group->NextChild(&file)) {
            std::string name = file->GetAttribute("name");
            bool picture = file->IsName("PNG");
            if (picture)
                pictureSize(name, PictureSide(*file, name, "w"), PictureSide(*file, name, "h"));
            // A logo picture has already reported its size above but gets no index entry, so a
            // lookup here returns null for it unless the name was indexed some other way.
            if (!(picture && name.find("assets\\logo") != std::string::npos))
                AddIndexEntry(name, IndexNumber(*file, "entry"), IndexNumber(*file, "len"));
        }
    }
}

void TPackedArchives::Open()
{
    ReadWholeFile(ResolveAssetPath("assets/globalxml.dat"), xmlArchive);
    ReadWholeFile(ResolveAssetPath("assets/globaldyn.dat"), dynArchive);
    // Stopping at the first gap keeps the offsets meaningful: a volume opened after a missing one
    // would sit at the wrong place in the running count.
    for (int n = 1;; ++n) {
        std::string path = ResolveAssetPath("assets/global" + IntToString(n) + ".dat");
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            break;
        AddVolume(f);
    }
}

void TPackedArchives::AddIndexEntry(const std::string& name, int64_t entry, int64_t len)
{
    // Leaving on a duplicate means lowerKeys is only given names that are in the index, which the
    // at() call in FindEntry relies on.
    if (!index.try_emplace(name, SEntry{entry, len}).second)
        return;
    // Of two names that differ only in case, both are indexed and found by exact spelling; any
    // third spelling leads to the one added first.
    lowerKeys.try_emplace(ToLowerAscii(name), name);
}

const TPackedArchives::SEntry* TPackedArchives::FindEntry(const std::string& key) const
{
    auto it = index.find(key);
    if (it != index.end())
        return &it->second;
    auto lower = lowerKeys.find(ToLowerAscii(key));
    if (lower == lowerKeys.end())
        return nullptr;
    return &index.at(lower->second);
}

const uint8_t* TPackedArchives::Slice(const std::vector<uint8_t>& archive, const char* what,
                                      const std::string& key, uint32_t& size) const
{
    // size is written only on success, so a caller must test the pointer before using it.
    const SEntry* e = FindEntry(key);
    if (!e)
        return nullptr;
    if (!FitsInside(e->entry, e->len, static_cast<int64_t>(archive.size()))) {
        LogError("assets: damaged %s archive entry %s (offset %lld, length %lld, archive %zu bytes)",
                 what, key.c_str(), static_cast<long long>(e->entry), static_cast<long long>(e->len),
                 archive.size());
        return nullptr;
    }
    size = static_cast<uint32_t>(e->len);
    return archive.data() + e->entry;
}

const uint8_t* TPackedArchives::XmlData(const std::string& key, uint32_t& size) const
{
    return Slice(xmlArchive, "description", key, size);
}

const uint8_t* TPackedArchives::DynData(const std::string& key, uint32_t& size) const
{
    return Slice(dynArchive, "dynamic-object", key, size);
}

std::unique_ptr<uint8_t[]> TPackedArchives::ReadPicture(const std::string& key, uint32_t& size)
{
    const SEntry* e = FindEntry(key);
    if (!e)
        return nullptr;
    // The offset runs through all volumes as if they were joined end to end. With volumes of 100
    // and 50 bytes, entry 120 skips the first, becomes 20 and is read from the second.
    int64_t offset = e->entry;
    for (SVolume& v : volumes) {
        if (offset < 0 || offset >= v.size) {
            offset -= v.size;
            continue;
        }
        // A picture must end in the volume where it starts; one that would cross the end is
        // reported as damaged, not continued in the next volume.
        if (!FitsInside(offset, e->len, v.size))
            break;
        auto bytes = std::make_unique<uint8_t[]>(static_cast<size_t>(e->len));
        // Each read seeks first because the volumes stay open and an earlier read leaves the file
        // position elsewhere.
        if (std::fseek(v.file, static_cast<long>(offset), SEEK_SET) != 0 ||
            std::fread(bytes.get(), 1, static_cast<size_t>(e->len), v.file) != static_cast<size_t>(e->len)) {
            LogError("assets: short read of packed picture %s", key.c_str());
            return nullptr;
        }
        size = static_cast<uint32_t>(e->len);
        return bytes;
    }
    LogError("assets: damaged picture entry %s (offset %lld, length %lld)", key.c_str(),
             static_cast<long long>(e->entry), static_cast<long long>(e->len));
    return nullptr;
}
