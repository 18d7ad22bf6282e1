// pack: builds the packed archives of the game data from its loose files.
//   pack <source folder> [<target folder>] [--volume-size <bytes>]
// Reads <source>/assets and writes global.xmla, globalxml.dat, globaldyn.dat
// and the numbered picture volumes into <target>/assets (default: the source).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/assets/ArchiveWriter.h"

int main(int argc, char** argv)
{
    std::string source, target;
    long long volumeSize = 64ll << 20;
    bool extra = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--volume-size") == 0 && i + 1 < argc)
            volumeSize = std::atoll(argv[++i]);
        else if (source.empty())
            source = argv[i];
        else if (target.empty())
            target = argv[i];
        else
            extra = true;
    }
    if (source.empty() || extra || volumeSize <= 0) {
        std::fprintf(stderr, "usage: pack <source folder> [<target folder>] [--volume-size <bytes>]\n");
        return 2;
    }
    if (target.empty())
        target = source;
    SPackResult result;
    if (!PackArchives(source, target, volumeSize, result))
        return 1;
    std::printf("packed %d descriptions, %d dynamic objects, %d pictures in %d volumes (%lld bytes) into %s/assets\n",
                result.descriptions, result.dynamics, result.pictures, result.volumes,
                static_cast<long long>(result.bytes), target.c_str());
    return 0;
}
