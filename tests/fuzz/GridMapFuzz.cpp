// Reads the input as the bytes of a grid-map file (after its length prefix) in
// each of the three ways, and asks every grid for points, cell targets and
// samples, inside and far outside its rectangle. The same input read as a
// gridwrite description must, when accepted, write a file that reads back to
// the same grid.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/util/TRandom.h"
#include "scene/particles/TGridMap.h"
#include "tests/fuzz/FuzzReach.h"

namespace {

const float kProbes[][2] = {{0, 0}, {-1e9f, 5}, {1e9f, -1e9f}, {37.5f, 12.25f}, {-3, 700}, {1e30f, 1e30f}};

void Ask(const TGridMap& map)
{
    for (int i = 0; i < 64; ++i)
        map.RandomPoint();
    for (const auto& p : kProbes) {
        map.CellAt(p[0], p[1]);
        map.Sample(p[0], p[1]);
    }
}

void RoundTrip(const uint8_t* data, size_t size)
{
    SGridMapData grid;
    std::string error;
    if (!ParseGridDescription(std::string(reinterpret_cast<const char*>(data), size), grid, error))
        return;
    std::vector<uint8_t> file = WriteGridMap(grid);
    SGridMapData back;
    if (!ReadGridMap(file.data() + 4, static_cast<uint32_t>(file.size() - 4), grid.vectors, back, "round trip") ||
        back.bytes != grid.bytes || back.targets != grid.targets || back.columns != grid.columns ||
        back.rows != grid.rows || back.x0 != grid.x0 || back.y1 != grid.y1)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EngineSrand(7);
    const uint32_t n = static_cast<uint32_t>(size);
    for (int way = 0; way < 3; ++way) {
        TGridMap map;
        if (map.ReadBytes(data, n, way == 2, way == 1, "fuzz") && !map.IsEmpty())
            FuzzReached();
        Ask(map);
    }
    RoundTrip(data, size);
    return 0;
}
