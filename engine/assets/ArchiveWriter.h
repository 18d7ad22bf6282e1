#pragma once
#include <cstdint>
#include <string>

// Builds the packed archives from a folder of loose files. Reads
// <source>/assets and writes into <target>/assets:
//  - "global.xmla": the index, the entries of a root element (one "GLOBAL"
//    holding one child per packed file: "PNG" with name, entry, len, w and h
//    for pictures, "XML" and "DYN" with name, entry and len);
//  - "globalxml.dat": every ".xml" description (but the string table) as a
//    binary element image, keyed by its path below "assets" with backslashes;
//  - "globaldyn.dat": the bytes of every size-prefixed ".dyn" file, keyed by
//    its path with "assets\" and backslashes;
//  - "global1.dat", "global2.dat", ...: every ".png" picture, keyed like the
//    dynamic objects, each wholly inside one volume; a volume is closed once
//    the next picture would take it past volumeLimit bytes.
// Everything else stays loose. Files are taken in sorted path order, so the
// output depends only on the input.
struct SPackResult {
    int descriptions = 0;
    int dynamics = 0;
    int pictures = 0;
    int volumes = 0;
    int64_t bytes = 0;
};

bool PackArchives(const std::string& source, const std::string& target, int64_t volumeLimit, SPackResult& result);
