// animstep: loads an animator file (".xml" or ".ban", named below the assets
// folder of the working or --root folder), sets an animation and steps it,
// printing the events fired and the handle values after every step.
//
//   animstep [--root DIR] [--anim NAME] [--dt SECONDS] [--steps N]
//            [--handles PATH,PATH...] FILE
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "animation/AnimatorTrace.h"
#include "animation/CAnimator.h"
#include "engine/util/StringUtil.h"

namespace {
// Prints the help to stderr and returns 2, which main passes on as the exit status, so a bad
// command line differs from a root folder that can't be entered (1) and a finished run (0).
int Usage()
{
    std::fprintf(stderr,
                 "usage: animstep [--root DIR] [--anim NAME] [--dt SECONDS] [--steps N] [--handles P1,P2] FILE\n"
                 "  FILE is an animator file below DIR/assets (\"dialogs/x.xml\" or \"x.ban\")\n");
    return 2;
}

// Empty items are dropped and spaces are kept: "a,,b," gives "a" and "b", and empty text gives an
// empty list.
std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    // The start may equal the size after a trailing comma: "a," leaves it at 2, where substr still
    // gives an empty string and the loop ends.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!item.empty())
            out.push_back(item);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
}
} // namespace

int main(int argc, char** argv)
{
    SAnimatorTrace options;
    std::string file, root;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given last, without its value, fails every test below and ends in the usage
        // text, as does a second file name. A value may itself begin with a dash.
        bool hasValue = i + 1 < argc;
        if (arg == "--root" && hasValue)
            root = argv[++i];
        else if (arg == "--anim" && hasValue)
            options.animation = argv[++i];
        else if (arg == "--dt" && hasValue)
            options.dt = StringToFloat(argv[++i]);
        else if (arg == "--steps" && hasValue)
            options.steps = StringToInt(argv[++i]);
        else if (arg == "--handles" && hasValue)
            options.paths = SplitList(argv[++i]);
        else if (!arg.empty() && arg[0] != '-' && file.empty())
            file = arg;
        else
            return Usage();
    }
    if (file.empty() || options.steps < 0)
        return Usage();
    // Stays clear when no root is given, so the check below fires only on a failed change of
    // folder.
    std::error_code ec;
    // Must come before the load, which looks for the file from the working folder.
    if (!root.empty())
        std::filesystem::current_path(root, ec);
    if (ec) {
        std::fprintf(stderr, "animstep: can't enter %s\n", root.c_str());
        return 1;
    }
    CAnimator animator;
    animator.Load(file, false);
    std::printf("%s: %d models, %zu animations\n", file.c_str(), animator.GetModelCount(),
                animator.GetAnimations().size());
    for (const auto& [name, anim] : animator.GetAnimations())
        std::printf("  animation %s: %zu functions, %zu events\n", name.c_str(), anim.functions.size(),
                    anim.events.size());
    // Written with fputs so that a percent sign in the trace isn't read as a format.
    std::fputs(TraceAnimator(animator, options).c_str(), stdout);
    return 0;
}
