#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/util/TMath.h"
#include "scene/particles/GridMapFormat.h"

// A grid map as the particle system uses it: a point grid that emits from its
// cells in proportion to their brightness, a vector grid that steers particles
// towards a target per cell, or a plain byte grid. Owned by its shape or system.
// A grid that failed to load is empty: it answers no point and (−1, −1) cells.
class TGridMap {
public:
    // Each reads the file through the size-prefixed loader; false (grid empty,
    // one line on standard error) when it is missing or damaged.
    bool Load(const std::string& name);
    bool LoadPoints(const std::string& name);
    bool LoadVectors(const std::string& name);
    // The same from the bytes that follow a file's length prefix.
    bool ReadBytes(const uint8_t* data, uint32_t size, bool vectors, bool points, const std::string& label);

    // A random point of a point grid, brighter cells more often; (−1, −1) when
    // the grid has no point.
    TVec2 RandomPoint() const;
    // The target point of the vector-grid cell nearest to a canvas point
    // (clamped to the grid); (−1, −1) for an empty grid.
    TVec2 CellAt(float x, float y) const;
    // Bilinear value of a byte grid at a point in grid units, as a fraction.
    float Sample(float x, float y) const;

    bool IsEmpty() const { return grid.CellCount() == 0 || (grid.bytes.empty() && grid.targets.empty()); }
    const SGridMapData& GetData() const { return grid; }
    const std::vector<TVec2>& GetPoints() const { return points; }
    // Index of the first point whose cell value is v or more (v from 1 to 255).
    int LevelIndex(int v) const { return levelIndex[static_cast<size_t>(v)]; }

private:
    bool LoadFile(const std::string& name, bool vectors, bool buildPoints);
    void BuildPoints();
    uint8_t ByteAt(int c, int r) const;

    SGridMapData grid;
    std::vector<TVec2> points;
    std::array<int, 256> levelIndex{};
};
