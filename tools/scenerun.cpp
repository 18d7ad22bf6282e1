// scenerun: opens game content from a data folder in a real window and plays
// an input script on it, writing pictures and a time-stamped log of what the
// game did (script hooks and their answers, values set, effects, sounds,
// views). The review tool of every scene, dialog and quest.
//
//   scenerun [options] SCRIPT.run
//   scenerun [options] --open "MODE ARGS..." [SCRIPT.run]
// Options:
//   --data DIR   the folder holding assets/ (default: data)
//   --out DIR    where pictures, the log and the run's profiles go
//                (default: scenerun-out/<name>)
//   --fps N      frames per second of game time (default 50)
//   --seed N     the random generator's seed (default 1)
//   --quiet      do not echo the log on standard output
//   --fill-shots-only
//                every frame is drawn through OpenGL, but the window's pixels
//                are filled only for the pictures the script takes: the
//                frames between them cost the rasteriser next to nothing
//   --resting-screen
//                the window's device leaves out a frame that would show what
//                the screen shows already, as the game's does; without it
//                every frame is drawn and presented (the game's
//                "--draw-every-frame")
//   --check-rest a window tree at rest is updated and drawn in full all the
//                same, and each such frame must draw what its resting frame
//                drew: a difference is reported and fails the run (exit 1),
//                as does a run in which no frame came to rest
// Exit code: 0 all expectations met, 1 some expect line failed, 2 the script,
// the data or the window could not be used. See README.md and
// platform/scenerun/TRunScript.h for the script's commands.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/util/StringUtil.h"
#include "engine/window/TRest.h"
#include "platform/scenerun/SceneRunModes.h"
#include "platform/scenerun/TRunScript.h"
#include "platform/scenerun/TSceneRunner.h"

namespace {
int Usage()
{
    std::fprintf(stderr, "usage: scenerun [--data DIR] [--out DIR] [--fps N] [--seed N] [--quiet] [--fill-shots-only] [--resting-screen] [--check-rest] SCRIPT.run\n"
                         "       scenerun [options] --open \"MODE ARGS...\" [SCRIPT.run]\n"
                         "modes:\n");
    for (const SSceneRunMode& mode : SceneRunModes())
        std::fprintf(stderr, "  %s %s\n      %s\n", mode.name, mode.arguments, mode.summary);
    return 2;
}

bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    SSceneRunOptions options;
    std::string open, scriptPath, outDir;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--data" && hasValue)
            options.dataDir = argv[++i];
        else if (arg == "--out" && hasValue)
            outDir = argv[++i];
        else if (arg == "--fps" && hasValue)
            options.fps = StringToInt(argv[++i]);
        else if (arg == "--seed" && hasValue)
            options.seed = static_cast<uint32_t>(StringToInt(argv[++i]));
        else if (arg == "--open" && hasValue)
            open = argv[++i];
        else if (arg == "--quiet")
            options.echo = false;
        else if (arg == "--fill-shots-only")
            options.fillEveryFrame = false;
        else if (arg == "--resting-screen")
            options.restingScreen = true;
        else if (arg == "--check-rest")
            RestCheck.enabled = true;
        else if (arg.rfind("--", 0) != 0 && scriptPath.empty())
            scriptPath = arg;
        else
            return Usage();
    }
    if ((open.empty() && scriptPath.empty()) || options.fps < 1 || options.fps > 1000)
        return Usage();

    // The script text: an --open line first, then the file; without a file a short look.
    std::string text = open.empty() ? std::string() : "open " + open + "\n";
    if (!scriptPath.empty()) {
        std::string file;
        if (!ReadFile(scriptPath, file)) {
            std::fprintf(stderr, "scenerun: can't read %s\n", scriptPath.c_str());
            return 2;
        }
        text += file;
        options.name = fs::path(scriptPath).stem().string();
    } else {
        text += "wait 1\nshot final.png\n";
        options.name = open.substr(0, open.find(' '));
    }
    TRunScript script;
    std::string error;
    if (!script.Parse(text, error)) {
        // Lines count from the --open line when there is one.
        std::fprintf(stderr, "scenerun: %s: %s\n", scriptPath.empty() ? "--open" : scriptPath.c_str(), error.c_str());
        return 2;
    }
    // Paths are fixed before the runner enters the data folder.
    options.outDir = fs::absolute(outDir.empty() ? fs::path("scenerun-out") / options.name : fs::path(outDir)).string();
    options.dataDir = fs::absolute(options.dataDir).string();
    TSceneRunner runner(options);
    const int result = runner.Run(script);
    if (RestCheck.enabled && options.echo)
        std::printf("rest check: %u frames at rest, %u drawn otherwise\n", RestCheck.frames, RestCheck.mismatches);
    // The report's lines whole before a verdict on standard error, where a
    // script reading both from one file finds them.
    std::fflush(stdout);
    if (RestCheck.enabled && RestCheck.frames == 0) {
        std::fprintf(stderr, "scenerun: --check-rest: no frame came to rest\n");
        return result == 0 ? 1 : result;
    }
    if (RestCheck.mismatches > 0) {
        std::fprintf(stderr, "scenerun: %u of %u frames at rest drew otherwise than their resting frame\n",
                     RestCheck.mismatches, RestCheck.frames);
        return result == 0 ? 1 : result;
    }
    return result;
}
