// dynwrite: writes a dynamic object's ".dyn" file, and optionally its DYNAMIC
// XML twin, from a small text description (see scene/dynamic/DynDescription.h).
//   dynwrite IN.txt OUT.dyn [OUT.xml]
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/data/SBinary.h"
#include "scene/dynamic/DynDescription.h"
#include "scene/dynamic/DynFormat.h"

namespace {
bool ReadText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// The twin stores a vertex x as a whole number; say where the two would differ.
void WarnFractionalX(const SDynFile& file)
{
    for (const SDynObjectData& o : file.objects) {
        bool fractional = false;
        for (const CDynVertex& v : o.base.vertices)
            fractional |= v.x != std::trunc(v.x);
        for (const CDynFrame& f : o.frames)
            for (const CDynVertex& v : f.vertices)
                fractional |= v.x != std::trunc(v.x);
        if (fractional)
            std::fprintf(stderr, "dynwrite: object \"%s\" has vertex x values that the XML twin truncates\n",
                         o.name.c_str());
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: dynwrite IN.txt OUT.dyn [OUT.xml]\n");
        return 2;
    }
    std::string text, error;
    if (!ReadText(argv[1], text)) {
        std::fprintf(stderr, "dynwrite: can't read %s\n", argv[1]);
        return 1;
    }
    SDynFile file;
    SBinary body;
    if (!ParseDynDescription(text, file, error) || !WriteDynBody(file, body, error)) {
        std::fprintf(stderr, "dynwrite: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!body.SaveToFile(argv[2])) {
        std::fprintf(stderr, "dynwrite: can't write %s\n", argv[2]);
        return 1;
    }
    if (argc == 4) {
        WarnFractionalX(file);
        std::ofstream out(argv[3], std::ios::binary);
        out << WriteDynXml(file);
        if (!out) {
            std::fprintf(stderr, "dynwrite: can't write %s\n", argv[3]);
            return 1;
        }
    }
    return 0;
}
