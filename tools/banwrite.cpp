// banwrite: converts an animator XML file into a binary animator file.
//   banwrite IN.xml OUT.ban
// What the binary form can't hold is reported on standard error and dropped.
#include <cstdio>

#include "animation/AnimatorFormat.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: banwrite IN.xml OUT.ban\n");
        return 2;
    }
    return ban::ConvertAnimatorFile(argv[1], argv[2]) ? 0 : 1;
}
