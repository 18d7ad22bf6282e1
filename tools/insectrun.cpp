// insectrun: flies the insects of one scenery visual for a while of game time
// with a seeded random generator and prints their positions and states, so a
// run can be replayed and compared. Pictures come from DIR/assets (default
// "data") on a headless device; resting needs the resting picture and spots.
//
//   insectrun [--root DIR] [--seed N] [--kind butterfly|dragonfly] [--count N]
//             [--area L,T,R,B] [--rest X0,Y0,X1,Y1]... [--seconds S] [--dt S]
//             [--every S] [--attr KEY=VALUE]...
// Every insect is printed each --every seconds (0: never) and whenever its
// state changes (marked '*').
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animation/CAnimator.h"
#include "animation/CInsect.h"
#include "engine/assets/TAssetManager.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TRandom.h"
#include "platform/headless/THeadlessDevice.h"
#include "scene/entities/CInsectVisual.h"

namespace {
// Returns the exit code for bad arguments, so main can print the help and leave in one statement;
// 2 keeps this case apart from the 1 used when the root folder can't be entered.
int Usage()
{
    std::fprintf(stderr, "usage: insectrun [--root DIR] [--seed N] [--kind butterfly|dragonfly] [--count N]\n"
                         "                 [--area L,T,R,B] [--rest X0,Y0,X1,Y1]... [--seconds S] [--dt S]\n"
                         "                 [--every S] [--attr KEY=VALUE]...\n");
    return 2;
}

// Succeeds only when four comma-separated integers are read. Numbers are stored as they are
// scanned, so a failed call can leave the first elements of out already overwritten.
bool ParseRect(const std::string& text, int (&out)[4])
{
    return std::sscanf(text.c_str(), "%d,%d,%d,%d", &out[0], &out[1], &out[2], &out[3]) == 4;
}

const char* StateName(int state)
{
    switch (state) {
    case CInsect::Stay: return "stay";
    case CInsect::Fly: return "fly";
    case CInsect::FlyToIdle: return "to-rest";
    case CInsect::Away: return "away";
    default: return "inactive";
    }
}

struct SOptions {
    // count stays text because it is handed on as an XML attribute; empty means the attribute is
    // not set at all.
    std::string root = "data", kind = "butterfly", count;
    unsigned seed = 1;
    int area[4] = {100, 80, 1180, 640};
    std::vector<std::array<int, 4>> rests;
    std::vector<std::pair<std::string, std::string>> attributes;
    float seconds = 60, dt = 1.0f / 60, every = 0.5f;
};

// Options come strictly in pairs of name and value, and later values replace earlier ones, except
// that --rest and --attr accumulate. A malformed rectangle or an --attr without '=' fails its
// condition, falls through the chain and ends in the final false, like an unknown name.
bool ParseArgs(int argc, char** argv, SOptions& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc)
            return false;
        std::string value = argv[++i];
        int rect[4];
        if (arg == "--root")
            o.root = value;
        else if (arg == "--seed")
            o.seed = static_cast<unsigned>(StringToInt(value));
        else if (arg == "--kind")
            o.kind = value;
        else if (arg == "--count")
            o.count = value;
        else if (arg == "--area" && ParseRect(value, o.area))
            continue;
        else if (arg == "--rest" && ParseRect(value, rect))
            o.rests.push_back({rect[0], rect[1], rect[2], rect[3]});
        else if (arg == "--seconds")
            o.seconds = StringToFloat(value);
        else if (arg == "--dt")
            o.dt = StringToFloat(value);
        else if (arg == "--every")
            o.every = StringToFloat(value);
        else if (arg == "--attr" && value.find('=') != std::string::npos)
            o.attributes.emplace_back(value.substr(0, value.find('=')), value.substr(value.find('=') + 1));
        else
            return false;
    }
    // dt divides the run length in main, so it must be positive; zero seconds is allowed and
    // prints just the starting state.
    return o.dt > 0 && o.seconds >= 0;
}

// One line per insect (all of them, or those whose state changed, marked
// '*'): time, name and index, state, position, timers.
void PrintInsects(CAnimator& animator, float time, std::vector<int>& states, bool all)
{
    // The caller keeps states between calls. New slots start as Inactive, so an insect first seen
    // in another state counts as changed.
    states.resize(static_cast<size_t>(animator.GetModelCount()), CInsect::Inactive);
    for (int i = 0; i < animator.GetModelCount(); ++i) {
        CInsect* insect = SafeCast<CInsect>(animator.GetModelAt(i));
        if (!insect)
            continue;
        bool changed = insect->state != states[static_cast<size_t>(i)];
        // Stored before the early exit below, so that the next call compares with this step even
        // when nothing is printed.
        states[static_cast<size_t>(i)] = insect->state;
        if (!all && !changed)
            continue;
        TVec2 p = insect->pos.Get();
        std::printf("%7.2f%c %s#%d %-8s pos=(%7.1f,%6.1f) state_t=%5.2f/%5.2f leave=%6.2f\n", time,
                    changed ? '*' : ' ',
                    insect->GetName().c_str(), i, StateName(insect->state), p.x, p.y, insect->stateTimer,
                    insect->duration, insect->leaveTimer);
    }
}
} // namespace

int main(int argc, char** argv)
{
    SOptions o;
    if (!ParseArgs(argc, argv, o))
        return Usage();
    std::error_code ec;
    std::filesystem::current_path(o.root, ec);
    if (ec) {
        std::fprintf(stderr, "insectrun: can't enter %s\n", o.root.c_str());
        return 1;
    }
    CreateAssetManager();
    TRender::Create();
    RenderContext->CreateDevice(std::make_unique<THeadlessDevice>());
    // Seeded before the visual is built, so that random draws made during its construction also
    // follow the seed.
    EngineSrand(o.seed);
    {
        TXmlNode element(o.kind == "dragonfly" ? "DRAGONFLY" : "BUTTERFLY");
        if (!o.count.empty())
            element.AddAttribute("count", o.count);
        for (const auto& [key, value] : o.attributes)
            element.AddAttribute(key, value);
        element.Flush();
        CInsectVisual visual(element, o.kind, o.area[0], o.area[1], o.area[2], o.area[3]);
        for (const auto& r : o.rests)
            visual.AddRestArea(r[0], r[1], r[2], r[3]);
        std::printf("insectrun: seed %u, %s, area %d,%d,%d,%d, %zu resting spots, dt %.4f\n", o.seed, o.kind.c_str(),
                    o.area[0], o.area[1], o.area[2], o.area[3], o.rests.size(), static_cast<double>(o.dt));
        // Adding 0.5 rounds to the nearest whole step: 1 second at dt 0.3 gives 3.33 and so 3
        // steps. The loop includes both ends, with step 0 showing the state before the first
        // update.
        int steps = static_cast<int>(o.seconds / o.dt + 0.5f);
        float nextPrint = 0;
        std::vector<int> states;
        for (int step = 0; step <= steps; ++step) {
            // Computed from the step number rather than summed, so rounding errors don't build up
            // over a long run.
            float time = static_cast<float>(step) * o.dt;
            if (step > 0)
                visual.Update(o.dt);
            // Half a step of tolerance picks the step nearest the due time: with dt 0.3 and every
            // 0.5, the prints fall at 0, 0.6 and 0.9.
            bool all = o.every > 0 && time + o.dt / 2 >= nextPrint;
            PrintInsects(*visual.GetAnimator(), time, states, all);
            if (all)
                nextPrint += o.every;
        }
    }
    // The visual and its element went out of scope with the block above, before the managers are
    // torn down.
    DestroyAssetManager();
    TRender::Destroy();
    return 0;
}
