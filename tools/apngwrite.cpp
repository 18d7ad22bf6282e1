// apngwrite: joins PNG pictures into one animated PNG.
//   apngwrite OUT.apng DELAY_MS FRAME.png[@X,Y] ...
// The first frame sets the canvas and must sit at (0, 0); later frames may be
// smaller and placed at an offset. Every frame is shown for DELAY_MS.
#include <lodepng.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/ApngFormat.h"

namespace {

// Decodes every picture on the command line to RGBA, checks that it fits, and hands the whole list
// to WriteApng, whose bytes go to the output file. Each SInput owns its pixels, while the frame
// list only points into them, so the inputs must outlive the WriteApng call. Wrong usage or delay
// exits with 2, later failures with 1.
struct SInput {
    std::vector<uint8_t> rgba;
    unsigned width = 0, height = 0;
    unsigned x = 0, y = 0;
};

bool LoadInput(const std::string& arg, SInput& in)
{
    std::string path = arg;
    size_t at = arg.rfind('@');
    if (at != std::string::npos) {
        path = arg.substr(0, at);
        if (std::sscanf(arg.c_str() + at + 1, "%u,%u", &in.x, &in.y) != 2) {
            std::fprintf(stderr, "apngwrite: bad offset in %s\n", arg.c_str());
            return false;
        }
    }
    unsigned error = lodepng::decode(in.rgba, in.width, in.height, path);
    if (error) {
        std::fprintf(stderr, "apngwrite: %s: %s\n", path.c_str(), lodepng_error_text(error));
        return false;
    }
    return true;
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: apngwrite OUT.apng DELAY_MS FRAME.png[@X,Y] ...\n");
        return 2;
    }
    // Text that is no number gives 0, which the range check refuses; the upper limit keeps the
    // uint16_t cast below lossless.
    int delay = std::atoi(argv[2]);
    if (delay <= 0 || delay > 65535) {
        std::fprintf(stderr, "apngwrite: delay must be 1..65535 ms\n");
        return 2;
    }
    // Sized once, so no SInput moves while frames point at its pixels.
    std::vector<SInput> inputs(argc - 3);
    std::vector<SApngWriteFrame> frames;
    for (int i = 3; i < argc; ++i) {
        SInput& in = inputs[i - 3];
        if (!LoadInput(argv[i], in))
            return 1;
        // On a 100-wide canvas, a 40-wide frame fits at x = 60 but not at 61.
        if (i > 3 && (in.x + in.width > inputs[0].width || in.y + in.height > inputs[0].height)) {
            std::fprintf(stderr, "apngwrite: %s does not fit the canvas\n", argv[i]);
            return 1;
        }
        SApngWriteFrame f;
        f.rgba = in.rgba.data();
        f.width = in.width; f.height = in.height; f.x = in.x; f.y = in.y;
        f.delayNum = uint16_t(delay);
        // The delay is a fraction of a second: 250 ms becomes 250/1000.
        f.delayDen = 1000;
        frames.push_back(f);
    }
    // Built in memory first, so a refused animation leaves an existing output file untouched.
    std::vector<uint8_t> out;
    if (!WriteApng(out, inputs[0].width, inputs[0].height, frames)) {
        std::fprintf(stderr, "apngwrite: cannot write (the first frame must be at 0,0)\n");
        return 1;
    }
    FILE* file = std::fopen(argv[1], "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size()) {
        std::fprintf(stderr, "apngwrite: cannot write %s\n", argv[1]);
        if (file)
            std::fclose(file);
        return 1;
    }
    std::fclose(file);
    std::printf("apngwrite: %s: %u x %u, %zu frames\n", argv[1], inputs[0].width, inputs[0].height, frames.size());
    return 0;
}
