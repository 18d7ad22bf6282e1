/*
 * Packs a folder of loose files into a few archives and an index that says where each file lies.
 * PackArchives lists and sorts the files, then sends each by its extension to the description
 * archive, the dynamic-object archive or the picture volumes, noting offset and length in an
 * SPacked entry. Volumes go to disk as they fill, while the other two archives stay in memory
 * until the end. The index is written last and only after both of those succeeded, so a failed run
 * can leave volumes behind without a matching index.
 */
#include "engine/assets/ArchiveWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/assets/TPackedArchives.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"

namespace fs = std::filesystem;

namespace {

// Where one packed file lies in its archive. Only pictures set w and h, and IndexContent writes
// them only for the kind "PNG".
struct SPacked {
    const char* kind; // element name in the index
    std::string name;
    int64_t entry = 0;
    int64_t len = 0;
    uint32_t w = 0, h = 0;
};

// The bytes 00 00 04 00 give 1024. The first byte is widened to unsigned because, shifted as an
// int, its top bit would land in the sign.
uint32_t BigEndian32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// The picture size from a PNG header (signature, then the IHDR chunk).
bool PngSize(const std::vector<uint8_t>& png, uint32_t& w, uint32_t& h)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 24 bytes are 8 of signature, 4 of chunk length, 4 of chunk type, and 4 each for the
    // width and height read below.
    if (png.size() < 24 || std::memcmp(png.data(), kSignature, 8) != 0 || std::memcmp(&png[12], "IHDR", 4) != 0)
        return false;
    w = BigEndian32(&png[16]);
    h = BigEndian32(&png[20]);
    return true;
}

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) {
        LogError("pack: could not write %s", path.string().c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a failed write. It also flushes
    // buffered bytes, so it can report a full disk that fwrite did not notice.
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        LogError("pack: could not write %s", path.string().c_str());
    return ok;
}

std::string Backslashes(std::string s)
{
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

void Append(std::vector<uint8_t>& archive, const std::vector<uint8_t>& bytes, SPacked& entry)
{
    // Taken before the insert, while the archive's length is still the place where the new bytes
    // will start.
    entry.entry = static_cast<int64_t>(archive.size());
    entry.len = static_cast<int64_t>(bytes.size());
    archive.insert(archive.end(), bytes.begin(), bytes.end());
}

// The index: the content of a root element, one GLOBAL holding every entry.
std::vector<uint8_t> IndexContent(const std::vector<SPacked>& entries)
{
    TXmlNode root("file");
    TXmlNode* global = root.AddChild("GLOBAL");
    for (const SPacked& e : entries) {
        TXmlNode* child = global->AddChild(e.kind);
        child->AddAttribute("name", e.name);
        child->AddAttribute("entry", Format("%lld", static_cast<long long>(e.entry)));
        child->AddAttribute("len", Format("%lld", static_cast<long long>(e.len)));
        if (std::strcmp(e.kind, "PNG") == 0) {
            child->AddAttribute("w", Format("%u", e.w));
            child->AddAttribute("h", Format("%u", e.h));
        }
    }
    std::vector<uint8_t> image = root.GetImage();
    uint16_t header = 0;
    // The 16-bit number at offset 8 of the image is the length of its leading part, which is cut
    // off so that only the root's content remains.
    std::memcpy(&header, &image[8], 2);
    return std::vector<uint8_t>(image.begin() + header, image.end());
}

// Puts pictures into volumes of at most `limit` bytes (a larger picture gets a
// volume of its own); offsets run across the volumes as if they were one file.
struct SVolumeWriter {
    fs::path folder;
    int64_t limit;
    std::vector<uint8_t> current;
    int64_t before = 0; // bytes in the volumes already written
    int written = 0;

    bool Add(const std::vector<uint8_t>& bytes, SPacked& entry)
    {
        // A picture that reaches the limit exactly still goes into the current volume. After a
        // failed Close nothing is added and the error goes up to PackArchives.
        if (!current.empty() && static_cast<int64_t>(current.size() + bytes.size()) > limit && !Close())
            return false;
        Append(current, bytes, entry);
        // If the earlier volumes hold 80 bytes, the first picture of the next one gets offset 80,
        // not 0.
        entry.entry += before;
        return true;
    }
    bool Close()
    {
        // Nothing pending means no file, so a source without pictures produces no volume at all.
        if (current.empty())
            return true;
        // Counted before the name is built, so the first volume is "global1.dat".
        ++written;
        if (!WriteFile(folder / ("global" + IntToString(written) + ".dat"), current))
            return false;
        before += static_cast<int64_t>(current.size());
        current.clear();
        return true;
    }
};

} // namespace

bool PackArchives(const std::string& source, const std::string& target, int64_t volumeLimit, SPackResult& result)
{
    const fs::path assets = fs::path(source) / "assets";
    const fs::path out = fs::path(target) / "assets";
    std::error_code ec;
    if (!fs::is_directory(assets, ec)) {
        LogError("pack: no folder %s", assets.string().c_str());
        return false;
    }
    // A failure here is not reported on its own; it shows when the first file cannot be written.
    fs::create_directories(out, ec);
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(assets, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file())
            files.push_back(fs::relative(it->path(), assets));
    std::sort(files.begin(), files.end());

    std::vector<SPacked> entries;
    std::vector<uint8_t> xmlArchive, dynArchive;
    SVolumeWriter volumes{out, volumeLimit, {}};
    for (const fs::path& rel : files) {
        const std::string ext = ToLowerAscii(rel.extension().string());
        const std::string relName = rel.generic_string();
        const fs::path full = assets / rel;
        std::vector<uint8_t> bytes;
        // Only the string table directly below "assets" stays loose; a "strings.xml" in a
        // subfolder is packed like other descriptions.
        if (ext == ".xml" && relName != "strings.xml") {
            TXmlNode image;
            ConvertXmlFile(full.string(), image);
            SPacked e{"XML", Backslashes(relName)};
            Append(xmlArchive, image.GetImage(), e);
            entries.push_back(e);
            // The three per-kind counters add to what the caller passed in, so a count of one run
            // needs a fresh result; volumes and bytes are overwritten.
            ++result.descriptions;
        } else if (ext == ".dyn" && ReadWholeFile(full.string(), bytes)) {
            uint32_t count = 0;
            if (bytes.size() >= 4)
                std::memcpy(&count, bytes.data(), 4);
            // The first four bytes say how many bytes follow: a count of 10 needs a file of at
            // least 14. The size is tested first because size() - 4 would wrap around for a
            // shorter file.
            if (bytes.size() < 4 || count > bytes.size() - 4) {
                LogError("pack: damaged dynamic-object file %s", full.string().c_str());
                return false;
            }
            SPacked e{"DYN", "assets\\" + Backslashes(relName)};
            // The prefix is left out, since the entry's len already holds the count; bytes beyond
            // the count are dropped.
            Append(dynArchive, std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 4 + count), e);
            entries.push_back(e);
            ++result.dynamics;
        } else if (ext == ".png" && ReadWholeFile(full.string(), bytes)) {
            SPacked e{"PNG", "assets\\" + Backslashes(relName)};
            if (!PngSize(bytes, e.w, e.h)) {
                LogError("pack: not a PNG picture: %s", full.string().c_str());
                return false;
            }
            if (!volumes.Add(bytes, e))
                return false;
            entries.push_back(e);
            ++result.pictures;
        }
    }
    // The last volume is still in memory at this point. It must be closed before written and
    // before are read, or both totals would miss it.
    if (!volumes.Close())
        return false;
    result.volumes = volumes.written;
    // Counts the volumes and the two other archives, but not the index.
    result.bytes = volumes.before + static_cast<int64_t>(xmlArchive.size() + dynArchive.size());
    return WriteFile(out / "globalxml.dat", xmlArchive) && WriteFile(out / "globaldyn.dat", dynArchive) &&
           WriteFile(out / "global.xmla", IndexContent(entries));
}
