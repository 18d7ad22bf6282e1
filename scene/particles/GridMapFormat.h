#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Grid-map files: a coarse grid laid over a rectangle of the canvas, one value
// per cell. Little-endian:
//   u32 length of what follows
//   i16 x0, i16 x1, i16 y0, i16 y1   the covered rectangle
//   i16 columns, i16 rows
//   columns × rows cells, row after row (cell (c, r) is the (columns·r + c)-th):
//     byte and point grids: one byte (0..255) per cell;
//     vector grids: i16 cx, i16 cy per cell, a target cell (column, row).
// The file does not say which kind it is: the reader is told.

// One grid as read or to be written.
struct SGridMapData {
    int16_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int16_t columns = 0, rows = 0;
    bool vectors = false;
    std::vector<uint8_t> bytes;     // byte grids: columns × rows
    std::vector<int16_t> targets;   // vector grids: cx, cy per cell

    int CellCount() const { return columns * rows; }
};

constexpr uint32_t kGridHeaderBytes = 12;

// Reads the bytes that follow the length prefix. False, with one line on
// standard error naming `label`, when the header is short, an extent is zero,
// the grid has no columns or rows, or the cells run past the data.
bool ReadGridMap(const uint8_t* data, uint32_t size, bool vectors, SGridMapData& out, const std::string& label);
// The whole file, length prefix included. The grid must be well formed
// (cells sized to columns × rows).
std::vector<uint8_t> WriteGridMap(const SGridMapData& grid);

// The text description that tools/gridwrite turns into a file, one directive
// per line ('#' starts a comment):
//   kind bytes|points|vectors     (points are byte grids read as point lists)
//   rect X0 X1 Y0 Y1
//   size COLUMNS ROWS
//   fill V | fill CX CY           every cell (vector grids take a target)
//   cell C R V | cell C R CX CY   one cell
//   row R V V V ...               a whole row of a byte grid
// kind, rect and size come before any cell data. False with a message in
// `error` (naming the line) for anything else or an out-of-range value.
bool ParseGridDescription(const std::string& text, SGridMapData& out, std::string& error);
