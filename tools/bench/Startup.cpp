// Start-up and memory of the game.
// 1. Start-up: the game (`quillmoor --startup-report`, a first start on an
//    empty profile folder) from its launch to its first frame shown (the main
//    menu under the logo: the logo's scripted seconds come after), against a
//    plain program showing the same pictures: this program started again
//    with --plain, which opens its window with an OpenGL context as the
//    game does (full screen on the desktop, mapped and raised), reads,
//    decodes (lodepng) and uploads (glTexImage2D) the pictures that the
//    game's first frame holds, in a loop, and then shows them: one
//    shader program (texture only), each picture drawn once, scaled into its
//    cell of a grid over the window, with alpha blending; the frame presented
//    and finished. (The cells keep the drawing itself small: what the plain
//    program adds for showing is what any drawing costs first, its shader
//    and the driver's code for its states.) The game's own
//    report gives those pictures and its memory at that frame. Goal: the
//    game's start-up at most 1.25 x the plain program's. Both programs say
//    where their time went (the game its parts: window, shaders, fonts,
//    descriptions, scripts, pictures, frames; the plain program its window,
//    reading, decoding, uploading, its shader and its frame), shown side by
//    side as medians.
// 2. Memory in the demo hall: the engine as the game starts it on the OpenGL
//    device (the start-up pictures preloaded), then the demo quest's first
//    view loaded as "play" loads it; the heap by owner against the decoded
//    bytes of the pictures held. Goal (also at the menu): the heap at most
//    1.25 x those bytes + 32 MB. Then on into the puzzle gallery through the
//    hall's arch, timed to its first frame; goal there: the heap at most
//    1.25 x the pictures' own pixels (their sheets' regions) + 32 MB.
// 3. "play" of a resumed player: a player who left the demo game in the
//    puzzle gallery (the quest played there on the headless engine in a
//    process of its own, its scene deleted as the game deletes it, which
//    saves the progress) starts the game (the game itself, as bench_Rest runs
//    it, on that profile folder): once the logo is gone and the main menu has
//    stood still a second, a click on "play"; the time from the click to the
//    first frame of the game scene shown. A figure, no goal.
//   bench_Startup [--data=DIR] [--game=PROGRAM] [--runs=N]
// DIR holds assets/ (default "data": run it from the source tree's root);
// PROGRAM defaults to quillmoor beside the tools folder of this program.
// Both programs show a full-screen window: run it under a window manager, as
// on a player's desktop.
#include <SDL.h>
#include <lodepng.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/IGameFlow.h"
#include "engine/app/TApplication.h"
#include "engine/app/TMemoryReport.h"
#include "engine/app/TStartupResources.h"
#include "engine/assets/AssetPath.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/assets/TPackedArchives.h"
#include "engine/data/TProfileStore.h"
#include "engine/util/StartupTimes.h"
#include "engine/util/TLock.h"
#include "platform/app/GameProgram.h"
#include "platform/gl/TGLApi.h"
#include "platform/gl/TGLDevice.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/TSdlMainWindow.h"
#include "quest/CGameFlow.h"
#include "quest/CQuest.h"
#include "quest/Menu.h"
#include "scene/SceneModels.h"
#include "tools/bench/BenchEngine.h"
#include "tools/bench/BenchWindow.h"
#include "ui/UiModels.h"
#include "views/CView.h"

namespace {

constexpr double kStartupGoal = 1.25;

using TClock = std::chrono::steady_clock;

// Where a program's start-up time went: a part by name, by the wall clock
// and in the processor time of the program's main thread (negative: not known).
struct SPart {
    std::string name;
    double wall = 0, cpu = -1;
};
using TParts = std::vector<SPart>;

// A program's own time is counted from its main function: what comes before
// (the launch, its libraries) is the launch time less its own.
void AddStartPart(TParts& parts, double launchMs, double ownMs)
{
    parts.insert(parts.begin(), {"before main (process, libraries)", launchMs - ownMs, -1});
}

// A line "PREFIX NAME WALL ms, CPU ms" of a program's report into parts.
void ReadPart(const char* line, const char* prefix, TParts& parts)
{
    const size_t n = std::strlen(prefix);
    char name[256];
    SPart part;
    if (std::strncmp(line, prefix, n) == 0 && std::sscanf(line + n, "%255s %lf ms, %lf ms", name, &part.wall, &part.cpu) == 3) {
        part.name = name;
        parts.push_back(part);
    }
}

struct SStart {
    double ms = 0;   // launch to the first frame shown, by this program's clock
    double cpu = 0;  // the program's processor time until then, by its own count
    TParts parts;
    std::vector<SMemoryReport::SPicture> pictures;
    std::string memory;  // the game's memory report
    bool ok = false;
};

// A word for the shell, whatever it holds (paths may hold quotes or spaces).
std::string Quoted(const std::string& word)
{
    std::string out = "'";
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a command and reads its standard output line by line; the time from
// the launch to the line starting with `done` in ms, or 0 when none came.
double TimeTo(const std::string& cmd, const char* done, const std::function<void(const char* line)>& onLine)
{
    const TClock::time_point start = TClock::now();
    FILE* out = popen(cmd.c_str(), "r");
    if (!out)
        return 0;
    double ms = 0;
    char line[4096];
    while (std::fgets(line, sizeof(line), out)) {
        if (ms == 0 && std::strncmp(line, done, std::strlen(done)) == 0)
            ms = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
        onLine(line);
    }
    pclose(out);
    return ms;
}

// Runs the game once on a fresh profile folder and reads its report.
SStart RunGame(const std::string& game, const std::filesystem::path& data)
{
    SStart run;
    const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                       ("qm-bench-startup-" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    // The game reads its data from its own folder; errors.txt goes to the profile folder.
    const std::string cmd = "cd " + Quoted(data.string()) + " && XDG_DATA_HOME=" + Quoted(home.string()) + " " +
                            Quoted(game) + " --startup-report 2>/dev/null";
    double own = 0;
    run.ms = TimeTo(cmd, "startup: first frame shown", [&](const char* line) {
        char name[2048];
        int w = 0, h = 0;
        if (std::sscanf(line, "startup: first frame shown after %lf ms, %lf ms", &own, &run.cpu) == 2)
            return;
        if (std::strncmp(line, "startup: part ", 14) == 0)
            ReadPart(line, "startup: part ", run.parts);
        else if (std::sscanf(line, "startup: picture %2047s %d %d", name, &w, &h) == 3)
            run.pictures.push_back({name, w, h});
        else if (std::strncmp(line, "startup:", 8) != 0 && std::strncmp(line, "memory", 6) == 0)
            run.memory = line;
        else if (!run.memory.empty())
            run.memory += line;
    });
    run.ok = run.ms > 0;
    AddStartPart(run.parts, run.ms, own);
    std::filesystem::remove_all(home);
    return run;
}

// The plain program: reads, decodes, uploads and shows every picture of the
// list file ("name width height" a line) as a program that only shows them
// would: the loose file (or the packed entry), lodepng, one texture each; one
// frame drawing each picture into a cell of a grid, presented; then "plain: done".
int RunPlain(const std::string& list)
{
    const TClock::time_point start = TClock::now();
    SPart window{"window"}, read{"read"}, decode{"decode"}, upload{"upload"}, shader{"shader"}, frame{"frame"};
    // Adds the time since the last call to one of the parts.
    TClock::time_point mark = start;
    double cpuMark = ThreadCpuMs();
    auto charge = [&mark, &cpuMark](SPart& part) {
        const TClock::time_point now = TClock::now();
        const double cpu = ThreadCpuMs();
        part.wall += std::chrono::duration<double, std::milli>(now - mark).count();
        part.cpu += cpu - cpuMark;
        mark = now;
        cpuMark = cpu;
    };
    for (SPart* part : {&window, &read, &decode, &upload, &shader, &frame})
        part->cpu = 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    TBenchWindow shown;
    TGLApi gl;
    if (!shown.OpenAsGame() || !gl.Load())
        return 1;
    // The window's size on the screen comes with its events.
    SDL_PumpEvents();
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(shown.window, &width, &height);
    charge(window);
    TPackedArchives packed;
    packed.Open();
    std::vector<SMemoryReport::SPicture> pictures;
    if (FILE* in = std::fopen(list.c_str(), "r")) {
        char name[2048];
        int w = 0, h = 0;
        while (std::fscanf(in, "%2047s %d %d", name, &w, &h) == 3)
            pictures.push_back({name, w, h});
        std::fclose(in);
    }
    std::vector<GLuint> names(pictures.size());
    gl.GenTextures(static_cast<GLsizei>(names.size()), names.data());
    // Four vertices (x, y, u, v) a picture: its cell of a grid over the window
    // in clip space; what the texture holds of it.
    std::vector<float> quads;
    std::vector<GLuint> drawn;
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(pictures.size())))));
    const int rows = std::max(1, (static_cast<int>(pictures.size()) + columns - 1) / columns);
    for (size_t i = 0; i < pictures.size(); ++i) {
        std::vector<uint8_t> bytes;
        uint32_t size = 0;
        std::string key = pictures[i].name;
        std::replace(key.begin(), key.end(), '/', '\\');
        if (std::unique_ptr<uint8_t[]> p = packed.ReadPicture(key, size))
            bytes.assign(p.get(), p.get() + size);
        else
            ReadWholeFile(ResolveAssetPath(pictures[i].name), bytes);
        charge(read);
        unsigned char* rgba = nullptr;
        unsigned w = 0, h = 0;
        const bool decoded = lodepng_decode32(&rgba, &w, &h, bytes.data(), bytes.size()) == 0;
        charge(decode);
        if (!decoded)
            continue;
        // A texture of the size the game holds (a padded picture in its corner).
        const int tw = std::max<int>(pictures[i].width, static_cast<int>(w));
        const int th = std::max<int>(pictures[i].height, static_cast<int>(h));
        gl.BindTexture(GL_TEXTURE_2D, names[i]);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA,
                         GL_UNSIGNED_BYTE, rgba);
        std::free(rgba);
        const int cell = static_cast<int>(drawn.size());
        const float left = -1 + 2.0f * static_cast<float>(cell % columns) / static_cast<float>(columns);
        const float top = 1 - 2.0f * static_cast<float>(cell / columns) / static_cast<float>(rows);
        const float right = left + 2.0f / static_cast<float>(columns), bottom = top - 2.0f / static_cast<float>(rows);
        const float u = static_cast<float>(w) / static_cast<float>(tw), v = static_cast<float>(h) / static_cast<float>(th);
        quads.insert(quads.end(), {left, top, 0, 0, right, top, u, 0, left, bottom, 0, v, right, bottom, u, v});
        drawn.push_back(names[i]);
        charge(upload);
    }
    gl.Finish();
    charge(upload);
    const char* const vertexShader = "#version 330 core\nin vec2 aPos;\nin vec2 aUV;\nout vec2 vUV;\n"
                                     "void main() { vUV = aUV; gl_Position = vec4(aPos, 0.0, 1.0); }\n";
    const char* const fragmentShader = "#version 330 core\nuniform sampler2D uSampler;\nin vec2 vUV;\nout vec4 outColor;\n"
                                       "void main() { outColor = texture(uSampler, vUV); }\n";
    const char* const attributes[] = {"aPos", "aUV"};
    const GLuint program = BuildGLProgram(gl, vertexShader, fragmentShader, attributes, 2);
    charge(shader);
    if (!program)
        return 1;
    GLuint vertexArray = 0, vertexBuffer = 0, sampler = 0;
    gl.UseProgram(program);
    gl.GenVertexArrays(1, &vertexArray);
    gl.BindVertexArray(vertexArray);
    gl.GenBuffers(1, &vertexBuffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(float)), quads.data(), GL_STATIC_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    gl.GenSamplers(1, &sampler);
    gl.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.BindSampler(0, sampler);
    gl.Viewport(0, 0, width, height);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    for (size_t i = 0; i < drawn.size(); ++i) {
        gl.BindTexture(GL_TEXTURE_2D, drawn[i]);
        gl.DrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(4 * i), 4);
    }
    SDL_GL_SwapWindow(shown.window);
    gl.Finish();
    charge(frame);
    if (gl.GetError() != GL_NO_ERROR) {
        std::fprintf(stderr, "bench_Startup: the plain program's frame failed\n");
        return 1;
    }
    for (const SPart& part : {window, read, decode, upload, shader, frame})
        std::printf("plain: part %s %.1f ms, %.1f ms\n", part.name.c_str(), part.wall, part.cpu);
    std::printf("plain: done after %.1f ms, %.1f ms of processor time\n",
                std::chrono::duration<double, std::milli>(mark - start).count(), ProcessCpuMs());
    std::fflush(stdout);
    gl.DeleteTextures(static_cast<GLsizei>(names.size()), names.data());
    gl.DeleteSamplers(1, &sampler);
    gl.DeleteBuffers(1, &vertexBuffer);
    gl.DeleteVertexArrays(1, &vertexArray);
    gl.DeleteProgram(program);
    return 0;
}

// The plain program on the game's pictures, from its launch to its end of
// work; its processor time until then goes to cpu, where its time went to parts.
double TimePlain(const std::string& self, const std::filesystem::path& data,
                 const std::vector<SMemoryReport::SPicture>& pictures, double& cpu, TParts& parts)
{
    const std::filesystem::path list = std::filesystem::temp_directory_path() /
                                       ("qm-bench-startup-" + std::to_string(getpid()) + ".txt");
    if (FILE* out = std::fopen(list.c_str(), "w")) {
        for (const SMemoryReport::SPicture& p : pictures)
            std::fprintf(out, "%s %d %d\n", p.name.c_str(), p.width, p.height);
        std::fclose(out);
    }
    const std::string cmd =
        "cd " + Quoted(data.string()) + " && " + Quoted(self) + " " + Quoted("--plain=" + list.string()) + " 2>/dev/null";
    double own = 0;
    const double ms = TimeTo(cmd, "plain: done", [&](const char* line) {
        ReadPart(line, "plain: part ", parts);
        std::sscanf(line, "plain: done after %lf ms, %lf ms", &own, &cpu);
    });
    AddStartPart(parts, ms, own);
    std::filesystem::remove(list);
    return ms;
}

// The bytes of what the held pictures show: of a sheet, its regions as its
// folder's layered image names them; of any other picture, the whole picture.
size_t OwnPictureBytes(const SMemoryReport& report)
{
    size_t bytes = 0;
    for (const SMemoryReport::SPicture& p : report.pictures) {
        const std::string name = p.name.rfind("assets/", 0) == 0 ? p.name.substr(7) : p.name;
        size_t regions = 0;
        if (TLayeredImage* image = AssetManager()->FindLayers(name.substr(0, name.rfind('/') + 1)))
            for (const auto& [id, region] : image->GetRegions())
                if (region.name == name)
                    regions += size_t(region.right - region.left) * size_t(region.bottom - region.top) * 4;
        bytes += regions ? regions : size_t(p.width) * size_t(p.height) * 4;
    }
    return bytes;
}

// A memory report printed; true when its heap is within its limit.
bool PrintMemoryReport(const SMemoryReport& report, const std::string& where)
{
    std::printf("%s", FormatMemoryReport(report, where).c_str());
    return report.heap <= report.HeapLimit();
}

// One frame of the scene drawn and presented.
void ShowFrame(CQuest& scene)
{
    RenderContext->ClearFrame();
    RenderContext->SetTransforms(TMatrix4(), RenderContext->GetCanvasProjection(), TMatrix4());
    scene.RenderTree();
    RenderContext->Present();
}

// One frame step of the scene's update and of the asset maps'.
void StepFrame(CQuest& scene)
{
    scene.UpdateTree(1.0f / 60);
    AssetManager()->Update(1.0f / 60);
}

// Through the hall's arch into the puzzle gallery as the view switcher moves
// there (the hall closed, the gallery's view group loaded and made current),
// timed to its first frame drawn; then a few frames, so that the asset maps
// let go of the hall's pictures, before the memory report. The hall is shown
// first for a few frames, as the player saw it before going through the arch.
// True when the heap there is within its limits.
bool ReportGallery(CQuest& scene, CView& hall)
{
    for (int frame = 0; frame < 3; ++frame) {
        ShowFrame(scene);
        StepFrame(scene);
    }
    const TClock::time_point start = TClock::now();
    hall.OnClose();
    scene.RemoveChild(&hall);
    scene.SetCurrentView(nullptr);
    scene.LoadViewGroup("gallery");
    CView* gallery = scene.FindLoadedView("gallery");
    if (!gallery) {
        std::fprintf(stderr, "bench_Startup: the demo quest has no gallery\n");
        return false;
    }
    scene.SetCurrentView(gallery);
    for (int frame = 0; frame < 3; ++frame) {
        ShowFrame(scene);
        if (frame == 0)
            std::printf("the gallery from the hall's arch to its first frame: %.0f ms\n",
                        std::chrono::duration<double, std::milli>(TClock::now() - start).count());
        StepFrame(scene);
    }
    const SMemoryReport report = TakeMemoryReport();
    const bool within = PrintMemoryReport(report, "in the puzzle gallery");
    const size_t own = OwnPictureBytes(report);
    const size_t limit = own + own / 4 + (size_t(32) << 20);
    std::printf("  the pictures' own pixels %.1f MB (their sheets decode to %.2f x that); heap %.1f MB, limit %.1f MB"
                " (1.25 x own pixels + 32 MB): %s\n",
                own / 1048576.0, own ? double(report.pictureBytes) / double(own) : 0.0, report.heap / 1048576.0,
                limit / 1048576.0, report.heap <= limit ? "within" : "OVER");
    return within && report.heap <= limit;
}

// The engine as the game has it in the demo hall, on the OpenGL device; true
// when every memory report on the way is within its limits.
bool ReportHall(TBenchWindow& window)
{
    std::unique_ptr<TGLDevice> gl = TGLDevice::Create(window.window);
    if (!gl)
        return false;
    CGameFlow flow;
    GameFlow = &flow;
    StartEngine(std::move(gl));
    InstallSceneModels();
    InstallUiModels();
    LoadGameResources();
    bool within = PrintMemoryReport(TakeMemoryReport(), "with the start-up windows (in this program)");
    {
        auto scene = std::make_unique<CQuest>();
        scene->Load("start");
        CView* view = scene->GetCurrentView();
        const std::string where = "in the demo hall (" + (view ? view->GetName() : std::string("no view")) + ")";
        within = PrintMemoryReport(TakeMemoryReport(), where) && within;
        within = view && ReportGallery(*scene, *view) && within;
    }
    StopEngine();
    GameFlow = nullptr;
    return within;
}

// ---- "play" of a resumed player ----

const char* const kResumedPlayer = "Ada";
// The longest wait for the menu, and for the game scene after the click.
constexpr double kPlayStuckSeconds = 60;

// The child that makes the player (XDG_DATA_HOME names the profile folder):
// the demo quest from its start into the puzzle gallery, then the scene
// deleted, which saves the progress and the profile files. 0 when done.
int MakeResumedPlayer()
{
    CGameFlow flow;
    GameFlow = &flow;
    StartEngine();
    InstallSceneModels();
    InstallUiModels();
    LoadGameResources();
    CreateProfileStore();
    TProfileStore& store = *ProfileStore();
    store.AddUser(kResumedPlayer);
    store.SetCurrentUser(kResumedPlayer);
    store.SetString(std::string("game_mode_") + kResumedPlayer, "relax");
    bool made = false;
    {
        auto scene = std::make_unique<CQuest>();
        scene->Load("start");
        if (CView* hall = scene->GetCurrentView()) {
            hall->OnClose();
            scene->RemoveChild(hall);
            scene->SetCurrentView(nullptr);
            scene->LoadViewGroup("gallery");
            CView* gallery = scene->FindLoadedView("gallery");
            scene->SetCurrentView(gallery);
            made = gallery != nullptr;
        }
    }
    DestroyProfileStore();
    StopEngine();
    GameFlow = nullptr;
    return made ? 0 : 1;
}

// In the child that plays: once the main menu alone has stood a second, a
// click on "play"; once the game scene's first frame is shown, "play: ...
// after N ms" on standard output, and the game ends.
class TPlayDriver {
public:
    explicit TPlayDriver(SDL_Window* w) : window(w) {}

    void AfterFrame()
    {
        const TClock::time_point now = TClock::now();
        if (Seconds(now - start) > kPlayStuckSeconds) {
            std::printf("play: no game scene\n");
            RequestQuit();
            return;
        }
        TLockGuard guard(GlobalLock());
        TWindow* top = WindowManager ? WindowManager->TopWindow() : nullptr;
        if (!clicked) {
            // The logo plays over the menu first.
            if (!SafeCast<Menu>(top) || WindowManager->GetTopFader())
                menuSince = now;
            else if (Seconds(now - menuSince) >= 1) {
                QueueClick(window, 640, 335);
                clicked = true;
                clickedAt = now;
            }
            return;
        }
        auto* scene = SafeCast<CQuest>(top);
        // The frame step that draws the scene first shows it at the next one.
        if (!scene || SafeCast<Menu>(top) || ++sceneFrames < 2)
            return;
        CView* view = scene->GetCurrentView();
        std::printf("play: the game scene (%s) shown after %.1f ms\n", view ? view->GetName().c_str() : "no view",
                    1000 * Seconds(now - clickedAt));
        std::fflush(stdout);
        RequestQuit();
    }

private:
    static double Seconds(TClock::duration d) { return std::chrono::duration<double>(d).count(); }

    SDL_Window* window;
    const TClock::time_point start = TClock::now();
    TClock::time_point menuSince = start, clickedAt;
    bool clicked = false;
    int sceneFrames = 0;
};

int RunPlayChild()
{
    std::unique_ptr<TPlayDriver> driver;
    return RunGameProgram("", true, [&](TSdlMainWindow& window) -> std::function<void()> {
        driver = std::make_unique<TPlayDriver>(window.GetSdlWindow());
        return [&] { driver->AfterFrame(); };
    });
}

// The time from "play" to the game scene's first frame, one figure a run
// (the runs share the profile folder), on the game itself; empty when the
// player could not be made. The scene's view goes to view.
std::vector<double> TimePlay(const std::string& self, const std::filesystem::path& data, int runs, std::string& view)
{
    std::vector<double> times;
    const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                       ("qm-bench-play-" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    const std::string prefix = "cd " + Quoted(data.string()) + " && XDG_DATA_HOME=" + Quoted(home.string()) + " " +
                               Quoted(self) + " ";
    if (std::system((prefix + "--make-player >/dev/null 2>&1").c_str()) != 0) {
        std::fprintf(stderr, "bench_Startup: the resumed player could not be made\n");
        std::filesystem::remove_all(home);
        return times;
    }
    for (int run = 0; run < runs; ++run) {
        double ms = 0;
        TimeTo(prefix + "--play 2>/dev/null", "play:", [&](const char* line) {
            char name[256];
            if (std::sscanf(line, "play: the game scene (%255[^)]) shown after %lf ms", name, &ms) == 2)
                view = name;
        });
        if (ms > 0)
            times.push_back(ms);
    }
    std::filesystem::remove_all(home);
    return times;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Each part's median over the runs, by name, in the order of the first run.
TParts MedianParts(const std::vector<TParts>& runs)
{
    TParts medians;
    for (const SPart& first : runs.front()) {
        std::vector<double> walls, cpus;
        for (const TParts& run : runs)
            for (const SPart& part : run)
                if (part.name == first.name) {
                    walls.push_back(part.wall);
                    cpus.push_back(part.cpu);
                }
        medians.push_back({first.name, Median(walls), Median(cpus)});
    }
    return medians;
}

// One side of a line of the breakdown: a part's name, wall and main-thread
// time ("-" where not known), or nothing.
void PrintPart(const TParts& parts, size_t i)
{
    if (i >= parts.size()) {
        std::printf("  %-34s %8s %8s", "", "", "");
        return;
    }
    const SPart& p = parts[i];
    std::printf("  %-34s %8.1f ", p.name.c_str(), p.wall);
    if (p.cpu < 0)
        std::printf("%8s", "-");
    else
        std::printf("%8.1f", p.cpu);
}

// The two programs' parts side by side.
void PrintParts(const TParts& game, const TParts& plain)
{
    std::printf("where the time went (medians of the runs; ms by the wall clock, and of the main thread's processor"
                " time):\n  %-34s %8s %8s  %-34s %8s %8s\n",
                "game", "wall", "thread", "plain program", "wall", "thread");
    for (size_t i = 0; i < std::max(game.size(), plain.size()); ++i) {
        PrintPart(game, i);
        PrintPart(plain, i);
        std::printf("\n");
    }
}

std::string ThisProgram()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return "";
    path[n] = '\0';
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string self = ThisProgram();
    std::string data = "data", game = (std::filesystem::path(self).parent_path().parent_path() / "quillmoor").string();
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--plain=", 0) == 0)
            return RunPlain(a.substr(8));
        if (a == "--make-player")
            return MakeResumedPlayer();
        if (a == "--play")
            return RunPlayChild();
        if (a.rfind("--data=", 0) == 0)
            data = a.substr(7);
        else if (a.rfind("--game=", 0) == 0)
            game = a.substr(7);
        else if (a.rfind("--runs=", 0) == 0)
            runs = std::max(1, std::atoi(a.c_str() + 7));
        else {
            std::fprintf(stderr, "usage: bench_Startup [--data=DIR] [--game=PROGRAM] [--runs=N]\n");
            return 1;
        }
    }
    game = std::filesystem::absolute(game).string();
    if (!EnterDataFolder("bench_Startup", data, "strings.xml"))
        return 1;
    const std::filesystem::path folder = std::filesystem::current_path();
    std::vector<double> starts, plains, ratios, cpuRatios;
    std::vector<TParts> gameParts, plainParts;
    SStart last;
    // The two programs take turns, so that a change of machine load falls on both alike.
    for (int run = 0; run < runs; ++run) {
        SStart start = RunGame(game, folder);
        if (!start.ok) {
            std::fprintf(stderr, "bench_Startup: %s gave no start-up report\n", game.c_str());
            return 1;
        }
        double plainCpu = 0;
        TParts parts;
        const double plain = TimePlain(self, folder, start.pictures, plainCpu, parts);
        if (plain <= 0 || plainCpu <= 0) {
            std::fprintf(stderr, "bench_Startup: the plain program did not run\n");
            return 1;
        }
        std::printf("run %d: the game's first frame after %.0f ms (%.0f ms of processor time); the plain program"
                    " showed its %zu pictures after %.0f ms (%.0f ms): %.2fx (processor time %.2fx)\n",
                    run + 1, start.ms, start.cpu, start.pictures.size(), plain, plainCpu, start.ms / plain,
                    start.cpu / plainCpu);
        starts.push_back(start.ms);
        plains.push_back(plain);
        ratios.push_back(start.ms / plain);
        cpuRatios.push_back(start.cpu / plainCpu);
        gameParts.push_back(start.parts);
        plainParts.push_back(parts);
        last = std::move(start);
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(cpuRatios.begin(), cpuRatios.end());
    std::printf("start-up to the first frame: median %.0f ms against %.0f ms for the plain program\n",
                Median(starts), Median(plains));
    PrintParts(MedianParts(gameParts), MedianParts(plainParts));
    std::printf("ratio game / plain program (goal <= %.2fx): min %.2fx, median %.2fx, max %.2fx %s\n", kStartupGoal,
                ratios.front(), Median(ratios), ratios.back(), Median(ratios) <= kStartupGoal ? "ok" : "OVER");
    std::printf("the same in processor time (all threads, less sensitive to the machine's load): min %.2fx, median"
                " %.2fx, max %.2fx\n",
                cpuRatios.front(), Median(cpuRatios), cpuRatios.back());
    // Both programs have Mesa compile the code for what they draw at their
    // first frame; a player's machine keeps it in Mesa's cache.
    if (const char* off = std::getenv("MESA_SHADER_CACHE_DISABLE"); off && std::string(off) != "false" &&
                                                                      std::string(off) != "0")
        std::printf("note: Mesa's shader cache is off (MESA_SHADER_CACHE_DISABLE=%s): both start-ups include"
                    " compiling their shaders, which a player's later starts take from the cache\n",
                    off);
    std::printf("the game's own report at its first frame:\n%s", last.memory.c_str());
    double heap = 0, limit = 0;
    bool met = Median(ratios) <= kStartupGoal &&
               std::sscanf(last.memory.c_str(), "memory %*[^:]: heap %lf MB, limit %lf MB", &heap, &limit) == 2 &&
               heap <= limit;
    std::string view;
    const std::vector<double> plays = TimePlay(self, folder, runs, view);
    if (plays.empty()) {
        std::printf("\"play\" of a resumed player: not measured\n");
        met = false;
    } else {
        std::printf("\"play\" of a resumed player to the first frame of the game scene (%s):", view.c_str());
        for (double ms : plays)
            std::printf(" %.0f ms", ms);
        std::printf(", median %.0f ms\n", Median(plays));
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_Startup: no video: %s\n", SDL_GetError());
        return 1;
    }
    {
        TBenchWindow window;
        met = window.Open() && ReportHall(window) && met;
    }
    SDL_Quit();
    return met ? 0 : 2;
}
