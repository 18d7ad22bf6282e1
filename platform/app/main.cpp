// The game's entry point: picks the machine layer and hands over to the engine.
#include <cstdio>

int main()
{
    std::fprintf(stderr, "quillmoor: the engine does not start yet\n");
    return 1;
}
