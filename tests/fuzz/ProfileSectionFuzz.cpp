// Feeds a profile section file to the record reader. A damaged file must be
// reported, never read past its end; a file that reads whole must write back
// to records that read to the same section.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/data/ProfileFiles.h"
#include "engine/data/TProfileStore.h"
#include "tests/fuzz/FuzzReach.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TProfileSection section("fuzz");
    if (!ReadSectionRecords(data, size, section))
        return 0;
    FuzzReached(section.ints.size() + section.floats.size() + section.strings.size() + section.binaries.size());
    std::vector<uint8_t> written;
    WriteSectionRecords(section, written);
    TProfileSection again("fuzz");
    if (!ReadSectionRecords(written.data(), written.size(), again))
        std::abort();
    std::vector<uint8_t> rewritten;
    WriteSectionRecords(again, rewritten);
    if (rewritten != written)
        std::abort();
    return 0;
}
