#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Packs separate pictures into sprite sheets and writes a sheet folder: the
// sheet pictures, "batch.xml" (one BATCH per sheet with an ITEM per region)
// and "layers.xml" (one LAYER per placed picture, in the order given). The
// demo data and the test fixtures of every layered picture are made with it.

// One entry of the source: a picture, a layer, or both.
struct SSheetInput {
    std::string name;                // region id and layer name
    std::vector<uint8_t> rgba;       // empty: a layer rectangle with no picture
    int width = 0, height = 0;       // picture size (or the layer size without one)
    bool hasLayer = false;           // false: a region only, not placed on the canvas
    int x = 0, y = 0;                // the layer's top-left corner on the canvas
};

struct SSheetRegion {
    std::string id;
    int sheet = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct SSheetLayer {
    std::string tex;
    int x = 0, y = 0, w = 0, h = 0;
};

struct SSheet {
    std::string name;                // file name without ".png"
    int width = 0, height = 0;       // at most the largest side
    std::vector<uint8_t> rgba;
};

struct SSheetPack {
    std::vector<SSheet> sheets;
    std::vector<SSheetRegion> regions;   // per sheet, in packing order
    std::vector<SSheetLayer> layers;     // in input order
};

struct SSheetPackOptions {
    int maxSize = 1024;                  // largest sheet side
    int padding = 1;                     // transparent gap between regions
    std::string sheetPrefix = "sheet";
};

// A picture wider than maxSize (at most twice as wide) is a background: its
// left maxSize columns become the region "name" and the rest the region
// "name+", stored turned 90 degrees clockwise, as the background sprite
// expects; its layer keeps the full width, and the sheets holding the halves
// are maxSize square (the background sprite maps regions over 1024 pixels,
// so backgrounds want the default maxSize). Halves that fit one sheet together
// share it (the right one under the left) unless apart the sheets come out
// smaller; every other sheet is cut to the smallest size its pictures were
// found to fit (a sheet is loaded at its own size, so any size will do). False, with a message, for a duplicate name or a picture
// that fits no sheet.
bool PackSheets(const std::vector<SSheetInput>& inputs, const SSheetPackOptions& options, SSheetPack& out);

std::string BatchXmlText(const SSheetPack& pack);
std::string LayersXmlText(const SSheetPack& pack);

// Writes the sheets as PNG files plus "batch.xml" and "layers.xml" into the
// folder (created when missing).
bool WriteSheetFolder(const SSheetPack& pack, const std::string& folder);

// Reads a source folder: "layers.txt" lists, one a line and in layer order,
//   name x y        the picture name.png with its top-left corner at (x, y)
//   name x y w h    a layer with no picture (a placeholder rectangle)
//   name            the picture name.png as a region only
// ('#' starts a comment). Every other PNG of the folder becomes a region only,
// in name order. False, with a message, for a missing or unreadable picture
// or a malformed line.
bool ReadSheetSource(const std::string& folder, std::vector<SSheetInput>& out);

// The right part of a background turned 90 degrees clockwise: a w × h picture
// becomes h × w.
std::vector<uint8_t> RotateClockwise(const std::vector<uint8_t>& rgba, int w, int h);
