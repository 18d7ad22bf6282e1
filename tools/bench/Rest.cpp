// The game sitting still: the processor time of the whole process (every
// thread: the rasteriser's, the mixer's) over ten seconds on five screens
// nobody touches, with the game as it ships (a frame that shows what the screen
// shows already is neither drawn nor presented) against the same game drawing
// and presenting every frame ("--draw-every-frame"), in one run.
// Each case is the game itself (RunGameProgram) in a child process of its own,
// on a fresh profile folder, driven by the machine events a player's hand
// makes: the name entry of the first start, then the main menu; "play" and
// the mode, then the demo hall once the guide's welcome is clicked away;
// through the arch, the puzzle gallery; its letter lock right after opening,
// while the skip flask of the bar fills ("flask filling"), and again once the
// flask has filled and the puzzle's pictures stand still. On each the pointer
// rests where nothing answers it, the screen is given a few seconds to
// settle, and then it is measured.
// Goal: at rest at most 5 % of one core on every screen.
// Every video driver is measured: the offscreen one, and the window system's
// when DISPLAY is set (run it under Xvfb with a window manager at 1280x800).
//   bench_Rest [--data=DIR] [--seconds=N]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/app/TApplication.h"
#include "engine/render/TRender.h"
#include "engine/render/TRestingDevice.h"
#include "engine/util/TLock.h"
#include "engine/window/TWindowManager.h"
#include "platform/app/GameProgram.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/TSdlMainWindow.h"
#include "quest/CBottomPanel.h"
#include "ui/IQuest.h"
#include "engine/util/StartupTimes.h"
#include "tools/bench/BenchEngine.h"

namespace {

constexpr double kGoalPercent = 5;
// Given to a screen between the last input and the measurement: fades,
// flights and the pointer's own reaction end within it.
constexpr double kSettleSeconds = 4;
// The longest wait for a screen (the skip flask fills in two minutes at most).
constexpr double kStuckSeconds = 150;

using TClock = std::chrono::steady_clock;

// Frames presented so far: the resting device counts them; drawing every
// frame, each frame is.
unsigned PresentedFrames()
{
    TLockGuard guard(GlobalLock());
    if (!RenderContext)
        return 0;
    if (auto* resting = dynamic_cast<TRestingDevice*>(RenderContext->GetDevice()))
        return resting->Presented();
    return RenderContext->frameNumber;
}

// A window of that name somewhere in the shown trees.
bool Shown(const TWindow* w, const std::string& name)
{
    if (w->GetName() == name)
        return true;
    for (const TWindow* child : w->GetChildren())
        if (Shown(child, name))
            return true;
    return false;
}
bool Shown(const std::string& name)
{
    TLockGuard guard(GlobalLock());
    return WindowManager && Shown(WindowManager, name);
}

bool FlaskFull()
{
    TLockGuard guard(GlobalLock());
    CBottomPanel* bar = CurrentQuest ? dynamic_cast<CBottomPanel*>(CurrentQuest->GetHudBar()) : nullptr;
    return bar && bar->IsFlaskFull();
}

std::string TopWindowName()
{
    TLockGuard guard(GlobalLock());
    TWindow* top = WindowManager ? WindowManager->TopWindow() : nullptr;
    // Never empty: the report's fields are read back by position.
    return !top ? "none" : top->GetName().empty() ? "-" : top->GetName();
}

// The child: the game, driven step by step from the message loop.
class TDriver {
public:
    TDriver(TSdlMainWindow& window, double seconds) : seconds(seconds)
    {
        SDL_Window* w = window.GetSdlWindow();
        // The logo, then the name entry of a first start.
        When(1, [] { return Shown("dialogs/entername/"); }, [w] {
            QueueKeyPress(w, SDL_SCANCODE_A, SDLK_a, false, "A");
            QueueKeyPress(w, SDL_SCANCODE_D, SDLK_d, false, "d");
            QueueKeyPress(w, SDL_SCANCODE_A, SDLK_a, false, "a");
        });
        After(0.5, [w] { QueueKeyPress(w, SDL_SCANCODE_RETURN, SDLK_RETURN, false, nullptr); });
        When(0.5, [] { return !Shown("dialogs/entername/"); }, [w] { QueuePointerMove(w, 1200, 60); });
        Measure("main menu");
        // "play", then the mode: the hall, where the guide welcomes the player.
        ClickUntil(0, w, 640, 335, "dialogs/mode/");
        ClickUntil(0.5, w, 500, 508, "hall");
        // A click sends the guide away (where nothing else answers it).
        When(2, [this, w] { return ClickWhile(w, 640, 100, "professor"); }, [] {});
        After(1, [w] { QueuePointerMove(w, 640, 100); });
        Measure("demo hall");
        // Through the arch.
        ClickUntil(0, w, 400, 420, "gallery");
        After(1, [w] { QueuePointerMove(w, 640, 20); });
        Measure("puzzle gallery");
        ClickUntil(0, w, 1145, 514, "lock");
        After(1, [w] { QueuePointerMove(w, 640, 20); });
        // Right after opening, the skip flask of the bar fills (a minute in
        // "relax", two otherwise): only its level moves, a pixel row every
        // few seconds. Measured only while it is still filling at the end.
        Measure("flask filling", [] { return !FlaskFull(); });
        // The puzzle stands still once the flask is full.
        When(0, FlaskFull, [] {});
        Measure("letter lock");
        After(0, [] { RequestQuit(); });
    }

    void AfterFrame()
    {
        if (next >= steps.size())
            return;
        const double now = std::chrono::duration<double>(TClock::now() - start).count();
        if (now < due)
            return;
        if (steps[next].ready && !steps[next].ready()) {
            // A screen that never came: the run ends, and that screen and
            // those after it are reported as not measured.
            if (now - due > kStuckSeconds) {
                std::fprintf(stderr, "bench_Rest: step %zu never came\n", next);
                next = steps.size();
                RequestQuit();
            }
            return;
        }
        steps[next++].act();
        if (next < steps.size())
            due = now + steps[next].wait;
    }

private:
    // A step acts once its wait after the step before is over and, when it
    // has a condition, once that holds.
    struct SStep {
        double wait;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void When(double wait, std::function<bool()> ready, std::function<void()> act)
    {
        steps.push_back({wait, std::move(ready), std::move(act)});
        if (steps.size() == 1)
            due = wait;
    }
    void After(double wait, std::function<void()> act) { When(wait, nullptr, std::move(act)); }
    // Clicks there every two seconds until a window of that name is shown
    // (a click while a screen fades in is not taken).
    void ClickUntil(double wait, SDL_Window* w, int x, int y, const char* shown)
    {
        When(wait, [this, w, x, y, shown] { return Shown(shown) || ClickWhile(w, x, y, nullptr); }, [] {});
    }
    // Clicks there every two seconds while a window of that name is shown
    // (with no name: clicks, and answers false); true once it is gone.
    bool ClickWhile(SDL_Window* w, int x, int y, const char* shown)
    {
        if (shown && !Shown(shown))
            return true;
        if (TClock::now() - lastClick > std::chrono::seconds(2)) {
            QueueClick(w, x, y);
            lastClick = TClock::now();
        }
        return false;
    }
    // The screen's figures, given that `holds` still holds at the end (else
    // the screen is reported as not measured).
    void Measure(const char* screen, std::function<bool()> holds = nullptr)
    {
        After(kSettleSeconds, [this] {
            cpuFrom = ProcessCpuMs();
            framesFrom = PresentedFrames();
            wallFrom = TClock::now();
        });
        After(seconds, [this, screen, holds] {
            if (holds && !holds())
                return;
            const double cpu = ProcessCpuMs() - cpuFrom;
            const double wall = std::chrono::duration<double, std::milli>(TClock::now() - wallFrom).count();
            std::printf("rest: %s|%s|%.1f|%.1f|%u\n", screen, TopWindowName().c_str(), cpu, wall,
                        PresentedFrames() - framesFrom);
            std::fflush(stdout);
        });
    }

    const double seconds;
    std::vector<SStep> steps;
    size_t next = 0;
    double due = 0;
    const TClock::time_point start = TClock::now();
    double cpuFrom = 0;
    unsigned framesFrom = 0;
    TClock::time_point wallFrom;
    TClock::time_point lastClick;
};

int RunChild(bool resting, double seconds)
{
    std::unique_ptr<TDriver> driver;
    return RunGameProgram("", resting, [&](TSdlMainWindow& window) -> std::function<void()> {
        driver = std::make_unique<TDriver>(window, seconds);
        return [&] { driver->AfterFrame(); };
    });
}

struct SMeasured {
    std::string window;
    double percent = -1;
    unsigned frames = 0;
};

// One child: the figures of each screen by name.
std::map<std::string, SMeasured> RunCase(const std::string& self, const std::string& driver, bool resting,
                                         double seconds)
{
    std::map<std::string, SMeasured> out;
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("qm-bench-rest-" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    const std::string cmd = "SDL_VIDEODRIVER=" + driver + " XDG_DATA_HOME='" + home.string() + "' '" + self +
                            "' --data=. --child=" + (resting ? "rest" : "every") + " --seconds=" + std::to_string(seconds) +
                            " 2>/dev/null";
    if (FILE* in = popen(cmd.c_str(), "r")) {
        char line[1024];
        while (std::fgets(line, sizeof(line), in)) {
            if (std::strncmp(line, "rest: ", 6) != 0)
                continue;
            char screen[128] = {}, window[128] = {};
            double cpu = 0, wall = 0;
            unsigned frames = 0;
            if (std::sscanf(line + 6, "%127[^|]|%127[^|]|%lf|%lf|%u", screen, window, &cpu, &wall, &frames) == 5 &&
                wall > 0)
                out[screen] = {window, 100 * cpu / wall, frames};
        }
        pclose(in);
    }
    std::filesystem::remove_all(home);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    std::string data = "data";
    double seconds = 10;
    int child = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--data=", 0) == 0)
            data = a.substr(7);
        else if (a.rfind("--seconds=", 0) == 0)
            seconds = std::max(1.0, std::atof(a.c_str() + 10));
        else if (a == "--child=rest" || a == "--child=every")
            child = a == "--child=rest";
        else {
            std::fprintf(stderr, "usage: bench_Rest [--data=DIR] [--seconds=N]\n");
            return 1;
        }
    }
    if (!EnterDataFolder("bench_Rest", data, "strings.xml"))
        return 1;
    if (child >= 0)
        return RunChild(child == 1, seconds);

    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return 1;
    const std::string self(path, static_cast<size_t>(n));
    std::vector<std::string> drivers = {"offscreen"};
    if (std::getenv("DISPLAY"))
        drivers.push_back("x11");
    const char* screens[] = {"main menu", "demo hall", "puzzle gallery", "flask filling", "letter lock"};
    std::printf("processor time of the game over %.0f s on a screen nobody touches, in %% of one core (goal at rest:"
                " <= %.0f %%)\n",
                seconds, kGoalPercent);
    std::printf("%-10s %-15s %-16s %10s %12s %16s\n", "driver", "screen", "top window", "at rest", "every frame",
                "frames presented");
    bool ok = true;
    for (const std::string& driver : drivers) {
        const auto rest = RunCase(self, driver, true, seconds);
        const auto every = RunCase(self, driver, false, seconds);
        for (const char* screen : screens) {
            const auto r = rest.find(screen), e = every.find(screen);
            if (r == rest.end() || e == every.end()) {
                std::printf("%-10s %-15s not measured\n", driver.c_str(), screen);
                ok = false;
                continue;
            }
            const bool met = r->second.percent <= kGoalPercent;
            ok = ok && met;
            std::printf("%-10s %-15s %-16s %8.1f %% %10.1f %% %7u / %-7u %s\n", driver.c_str(), screen,
                        r->second.window.c_str(), r->second.percent, e->second.percent, r->second.frames,
                        e->second.frames, met ? "ok" : "OVER");
        }
    }
    std::printf("at rest <= %.0f %% of one core on every screen: %s\n", kGoalPercent, ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
