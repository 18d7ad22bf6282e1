// gridwrite: writes a grid-map file (byte, point or vector grid) from its text
// description.
//   gridwrite IN.txt OUT.bin      ("-" as IN reads standard input)
// The description, one directive per line ('#' starts a comment):
//   kind bytes|points|vectors
//   rect X0 X1 Y0 Y1
//   size COLUMNS ROWS
//   fill V | fill CX CY
//   cell C R V | cell C R CX CY
//   row R V V V ...
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "scene/particles/GridMapFormat.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: gridwrite IN.txt OUT.bin\n");
        return 2;
    }
    std::string in = argv[1], out = argv[2];
    std::stringstream text;
    if (in == "-") {
        text << std::cin.rdbuf();
    } else {
        std::ifstream file(in);
        if (!file) {
            std::fprintf(stderr, "gridwrite: can't read %s\n", in.c_str());
            return 1;
        }
        text << file.rdbuf();
    }
    SGridMapData grid;
    std::string error;
    if (!ParseGridDescription(text.str(), grid, error)) {
        std::fprintf(stderr, "gridwrite: %s: %s\n", in.c_str(), error.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes = WriteGridMap(grid);
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file.good()) {
        std::fprintf(stderr, "gridwrite: can't write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
