// Feeds an archive index and archive bytes to the packed-archive reader.
// Input: a u16 length L, then L bytes of index (the entries of the root
// element, as "global.xmla" holds them), then the archive bytes, which serve
// as the description archive, the dynamic-object archive and one volume.
// Every indexed name is then looked up; whatever the index claims, a lookup
// must give null or bytes that lie inside the archive.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/assets/TPackedArchives.h"
#include "engine/data/TXmlNode.h"
#include "tests/fuzz/FuzzReach.h"

namespace {

unsigned Touch(const uint8_t* p, uint32_t size)
{
    unsigned sum = 0;
    for (uint32_t i = 0; i < size; ++i)
        sum += p[i];
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    uint16_t indexLength = 0;
    std::memcpy(&indexLength, data, 2);
    data += 2;
    size -= 2;
    if (indexLength > size)
        indexLength = static_cast<uint16_t>(size);
    std::vector<uint8_t> archive(data + indexLength, data + size);

    TXmlNode index;
    if (indexLength > 0)
        index.WrapContent(data, indexLength);
    TPackedArchives archives;
    archives.SetXmlArchive(archive);
    archives.SetDynArchive(archive);
    if (!archive.empty())
        if (std::FILE* volume = fmemopen(archive.data(), archive.size(), "rb"))
            archives.AddVolume(volume);
    archives.ReadIndex(index, [](const std::string&, float, float) {});
    FuzzReached(archives.Index().size());

    volatile unsigned sink = 0;
    for (const auto& [name, entry] : archives.Index()) {
        uint32_t n = 0;
        if (const uint8_t* p = archives.XmlData(name, n)) {
            sink = sink + Touch(p, n);
            // A packed description is read in place by the description tree.
            TXmlNode node;
            node.Attach(p, n);
            TXmlNode* child = nullptr;
            while (node.NextChild(&child))
                sink = sink + static_cast<unsigned>(child->GetAttribute("name").size());
        }
        if (const uint8_t* p = archives.DynData(name, n))
            sink = sink + Touch(p, n);
        if (auto bytes = archives.ReadPicture(name, n))
            sink = sink + Touch(bytes.get(), n);
    }
    return 0;
}
