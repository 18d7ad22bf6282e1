// sheetpack: packs a folder of separate PNG pictures into sprite sheets.
//   sheetpack SOURCE_FOLDER OUT_FOLDER [--max SIZE] [--padding N] [--prefix NAME]
// SOURCE_FOLDER/layers.txt places the pictures on the canvas (see
// ReadSheetSource); OUT_FOLDER receives the sheets, "batch.xml" and "layers.xml".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/assets/SheetPacker.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: sheetpack SOURCE_FOLDER OUT_FOLDER [--max SIZE] [--padding N] [--prefix NAME]\n");
        return 2;
    }
    SSheetPackOptions options;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--max") == 0)
            options.maxSize = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--padding") == 0)
            options.padding = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--prefix") == 0)
            options.sheetPrefix = argv[i + 1];
        else {
            std::fprintf(stderr, "sheetpack: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (options.maxSize < 1 || options.padding < 0) {
        std::fprintf(stderr, "sheetpack: bad --max or --padding\n");
        return 2;
    }
    std::vector<SSheetInput> inputs;
    SSheetPack pack;
    if (!ReadSheetSource(argv[1], inputs) || !PackSheets(inputs, options, pack) || !WriteSheetFolder(pack, argv[2]))
        return 1;
    std::printf("sheetpack: %s: %zu sheets, %zu regions, %zu layers\n", argv[2], pack.sheets.size(),
                pack.regions.size(), pack.layers.size());
    return 0;
}
