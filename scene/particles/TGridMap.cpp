/*
 * Loads grid maps and answers a particle system's queries on them: a random bright point, a
 * steering target or a blended brightness. The three loaders end in ReadBytes, which clears the
 * object, parses the bytes into grid and, for a point grid, has BuildPoints fill points and
 * levelIndex. Those two belong together: points is ordered by cell value and levelIndex tells
 * where a value begins, which is how RandomPoint draws. CellAt reads grid.targets and Sample reads
 * grid.bytes; when these are empty they answer (−1, −1) and 0.
 */
#include "scene/particles/TGridMap.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/AssetPath.h"
#include "engine/data/SBinary.h"
#include "engine/util/Log.h"
#include "engine/util/TRandom.h"

bool TGridMap::Load(const std::string& name) { return LoadFile(name, false, false); }

bool TGridMap::LoadPoints(const std::string& name) { return LoadFile(name, false, true); }

bool TGridMap::LoadVectors(const std::string& name) { return LoadFile(name, true, false); }

bool TGridMap::LoadFile(const std::string& name, bool vectors, bool buildPoints)
{
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    path = ResolveAssetPath(path);
    SBinary file;
    if (!file.LoadFromFile(path, true)) {
        LogError("grid map: can't open %s", path.c_str());
        *this = TGridMap();
        return false;
    }
    return ReadBytes(file.GetData(), file.GetSize(), vectors, buildPoints, path);
}

bool TGridMap::ReadBytes(const uint8_t* data, uint32_t size, bool vectors, bool buildPoints, const std::string& label)
{
    *this = TGridMap();
    if (!ReadGridMap(data, size, vectors, grid, label))
        return false;
    if (buildPoints)
        BuildPoints();
    return true;
}

void TGridMap::BuildPoints()
{
    // Points grouped by cell value, columns outside and rows inside.
    std::array<std::vector<TVec2>, 256> groups;
    const int w = grid.x1 - grid.x0, h = grid.y1 - grid.y0;
    for (int c = 0; c < grid.columns; ++c)
        for (int r = 0; r < grid.rows; ++r) {
            uint8_t v = ByteAt(c, r);
            if (v >= 1)
                groups[v].emplace_back(static_cast<float>(grid.x0 + w * c / grid.columns),
                                       static_cast<float>(grid.y0 + h * r / grid.rows));
        }
    points.clear();
    for (int v = 1; v <= 255; ++v) {
        // The entry counts the points darker than v, so it is also the index of the first point of
        // value v or more. With cells of 10, 10 and 200, levels 1 to 10 give 0, 11 to 200 give 2,
        // and 201 to 255 give 3, one past the last point.
        levelIndex[static_cast<size_t>(v)] = static_cast<int>(points.size());
        points.insert(points.end(), groups[static_cast<size_t>(v)].begin(), groups[static_cast<size_t>(v)].end());
    }
}

uint8_t TGridMap::ByteAt(int c, int r) const
{
    // Cells lie row by row: with 8 columns, column 3 of row 2 is byte 19. The test below covers
    // the whole array, not the row, so callers keep c under columns themselves.
    size_t i = static_cast<size_t>(grid.columns) * static_cast<size_t>(r) + static_cast<size_t>(c);
    return i < grid.bytes.size() ? grid.bytes[i] : 0;
}

TVec2 TGridMap::RandomPoint() const
{
    const int n = static_cast<int>(points.size());
    if (n == 0)
        return TVec2(-1, -1);
    // A level from 1 to 255 (the draws above 255 count as 255); every level up
    // to a cell's value can draw that cell, so brighter cells come more often.
    int level = std::min(TruncToInt(static_cast<double>(EngineRand()) / kRandMax * 257 + 1), 255);
    const int d = levelIndex[static_cast<size_t>(level)];
    // The draw runs from d to n − 1. With n = 3 and d = 2 the span is 0 and point 2 comes out;
    // with d = 3 the span is −1, and a draw of 0 leaves i at 3, which the next test catches.
    int i = TruncToInt(static_cast<double>(EngineRand()) / kRandMax * (n - d - 1) + d);
    // No point at this level or above: the brightest point stands in.
    if (i >= n)
        i = n - 1;
    const TVec2& p = points[static_cast<size_t>(std::max(i, 0))];
    return TVec2(static_cast<float>(static_cast<int>(p.x)), static_cast<float>(static_cast<int>(p.y)));
}

TVec2 TGridMap::CellAt(float x, float y) const
{
    if (grid.targets.empty())
        return TVec2(-1, -1);
    const float w = static_cast<float>(grid.x1 - grid.x0), h = static_cast<float>(grid.y1 - grid.y0);
    // The nearest cell corner, halves rounding up, held inside the grid.
    int c = TruncToInt(std::floor(grid.columns * (x - grid.x0) / w + 0.5f));
    int r = TruncToInt(std::floor(grid.rows * (y - grid.y0) / h + 0.5f));
    c = std::clamp(c, 0, grid.columns - 1);
    r = std::clamp(r, 0, grid.rows - 1);
    size_t i = 2 * (static_cast<size_t>(grid.columns) * static_cast<size_t>(r) + static_cast<size_t>(c));
    // Two floats per cell, in cell units. With x0 = 100, w = 200 and 10 columns, x = 130 picks
    // column 2, and a cx of 4.5 there becomes 100 + 4.5 * 200 / 10 = 190.
    const float cx = grid.targets[i], cy = grid.targets[i + 1];
    return TVec2(grid.x0 + cx * w / grid.columns, grid.y0 + cy * h / grid.rows);
}

float TGridMap::Sample(float x, float y) const
{
    if (grid.bytes.empty())
        return 0;
    const int ix = std::clamp(TruncToInt(x), 0, grid.columns - 1);
    const int iy = std::clamp(TruncToInt(y), 0, grid.rows - 1);
    // The right and lower neighbours of the last column and row are the cells themselves.
    const int nx = std::min(ix + 1, grid.columns - 1), ny = std::min(iy + 1, grid.rows - 1);
    const float fx = x - static_cast<float>(TruncToInt(x)), fy = y - static_cast<float>(TruncToInt(y));
    auto mix = [](float a, float b, float t) {
        // Rounds to a whole byte at each stage: 100 and 200 at t = 0.25 give 125, and the rows are
        // blended from such rounded values.
        return static_cast<float>(std::clamp(static_cast<int>(std::lround(a + (b - a) * t)), 0, 255));
    };
    float top = mix(ByteAt(ix, iy), ByteAt(nx, iy), fx);
    float bottom = mix(ByteAt(ix, ny), ByteAt(nx, ny), fx);
    return mix(top, bottom, fy) / 255.0f;
}
