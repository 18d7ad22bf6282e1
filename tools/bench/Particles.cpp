// Frame cost of 5,000 live particles, updated and drawn each frame, against
// 5,000 plain sprites of the same 32 × 32 picture drawn through the render
// context: standing, moved and re-transformed every frame, and moved with
// smoothed sampling (as particles, which are scaled and turned, are drawn).
// The paths take turns within each round. Two runs: on a device that only
// collects the vertices (the engine's own work), then on OpenGL (here the
// software rasteriser, whose fill cost dominates). Prints the median
// milliseconds per frame and the particles' ratio to each sprite path. The
// goals, at most 1.5 each: the engine's own work against moving sprites (both
// move every frame), and on OpenGL against standing sprites (the drawing).
// First, the warm-up of the largest descriptions (start_upd and count at their
// caps, particles of every costly kind) against the same rounds run without the
// warm-up's bound, in the thread's processor time: at most 50 ms each (the
// goal) where the unbound rounds take seconds.
// The exit code is 2 when a goal is missed.
//   bench_Particles [rounds] [frames per round]
#include <SDL.h>
#include <lodepng.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "animation/CAnimator.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "engine/util/TRandom.h"
#include "platform/gl/TGLDevice.h"
#include "platform/headless/THeadlessDevice.h"
#include "scene/SceneModels.h"
#include "scene/particles/CParticleSystem.h"
#include "scene/particles/GridMapFormat.h"
#include "tools/bench/BenchWindow.h"

namespace {

constexpr int kCount = 5000;

// Spread over the canvas, drifting, turning, fading in and out; 32 × 32 at
// size 1, like the sprites. Dead particles are replaced at once.
const char* const kDescription = R"(<MODEL id="bench">
  <EMITTER type="simple" count="5000" instant_emit="true">
    <SOURCE type="rect" left="0" top="0" right="1280" bottom="768"/>
    <DEST type="rect" left="-200" top="-200" right="1480" bottom="968"/>
    <CREATOR><LIFETIME val="4" dif="2"/><VEL val="30" dif="20"/><ANGLE val="0" val_dif="6" spin="1" spin_dif="2"/>
      <TANGENT cir_c="2" ampl="10"/>
      <COLOR><VAL t="0" a="0" r="255" g="220" b="120"/><VAL t="0.2" a="255" r="255" g="200" b="90"/>
             <VAL t="1" a="0" r="200" g="90" b="40"/></COLOR>
    </CREATOR>
  </EMITTER>
  <PARTICLE geometry="sprite" texture="dot32"/>
</MODEL>)";

using TClock = std::chrono::steady_clock;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Descriptions whose warm-up is as large as their readers let it be: 1000
// rounds ("@" stands for the rounds) of 16384 particles refilled at once.
// Stepping: long lives, wobble, size and colour curves. Churn: every particle
// dies in its round and is made again, steered by a direction surface. Light:
// particles that test their lamp's alpha at every step. Nowhere: particles
// whose lamp is clear, so every birth tries 50 points and fails.
const char* const kCreator = R"(<CREATOR><LIFETIME val="@life"/><VEL val="30" dif="20"/>
    <ANGLE val="0" val_dif="6" spin="1" spin_dif="2"/><TANGENT cir_c="2" ampl="10"/>
    <SCALE val="1"><VAL t="0" val="0.5"/><VAL t="0.5" val="1"/><VAL t="1" val="0.2"/></SCALE>
    <COLOR><VAL t="0" a="0" r="255" g="220" b="120"/><VAL t="0.2" a="255" r="255" g="200" b="90"/>
           <VAL t="1" a="0" r="200" g="90" b="40"/></COLOR></CREATOR>)";
const char* const kPlainSystem = R"(<ANIMATOR><MODEL type="part_system" id="p" start_upd="@" start_dt="0.05" @surface>
  <EMITTER type="simple" count="16384" instant_emit="true">
    <SOURCE type="rect" left="0" top="0" right="1280" bottom="768"/>
    <DEST type="rect" left="0" top="0" right="1280" bottom="768"/>@creator</EMITTER>
  <PARTICLE geometry="sprite" texture="dot32"/></MODEL></ANIMATOR>)";
const char* const kLightSystem = R"(<ANIMATOR><MODEL type="sprite" id="lamp" texture="@lamp" x="640" y="384"/>
  <MODEL type="part_system" id="p" start_upd="@" start_dt="0.05">
  <EMITTER type="simple" count="16384" instant_emit="true">
    <SOURCE type="light_source" min_alpha="10"><SUB id="lamp"/></SOURCE>@creator</EMITTER>
  <PARTICLE type="light" geometry="sprite" texture="dot32"/></MODEL></ANIMATOR>)";

struct SWarmUpCase {
    const char* name;
    const char* system;
    const char* life;
    const char* extra;  // the surface attribute, or the lamp's picture
};
const SWarmUpCase kWarmUps[] = {{"stepping", kPlainSystem, "1000", ""},
                                {"churn", kPlainSystem, "0.01", R"(dir_surface="flow.bin")"},
                                {"light", kLightSystem, "1000", "dot32"},
                                {"nowhere", kLightSystem, "1000", "clear32"}};

std::string Replaced(std::string text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// The case's description with its warm-up rounds.
std::string WarmUpDescription(const SWarmUpCase& c, const char* rounds)
{
    std::string text = Replaced(c.system, "@creator", kCreator);
    text = Replaced(text, "@life", c.life);
    text = Replaced(text, "@surface", c.extra);
    text = Replaced(text, "@lamp", c.extra);
    return Replaced(text, "@", rounds);
}

// Milliseconds of this thread's processor time (the machine is shared: the
// clock on the wall also counts the other programs' turns).
double ThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Milliseconds of loading the description into a fresh animator, and of then
// running `rounds` updates of the warm-up step by hand.
double LoadAndRun(const std::string& description, int rounds)
{
    XmlNode doc;
    doc.Parse(description);
    TXmlNode root("file");
    doc.ToBinary(root);
    root.Flush();
    TXmlNode* element = nullptr;
    root.NextChild(&element);
    CAnimator animator;
    EngineSrand(1);
    const double start = ThreadMs();
    animator.LoadXml(*element, false);
    auto* system = SafeCast<CParticleSystem>(animator.GetModel("p"));
    for (int i = 0; system && i < rounds; ++i)
        system->Update(0.05f);
    return ThreadMs() - start;
}

// Each case's warm-up as loading runs it (the median of a few loads) against
// its 1000 rounds run unbound (once: they take seconds); true when every
// bounded warm-up keeps to the goal.
bool RunWarmUps()
{
    constexpr double kWarmUpGoalMs = 50;
    CreateAssetManager();
    InstallSceneModels();
    SGridMapData flow;
    std::string error;
    ParseGridDescription("kind vectors\nrect 0 1280 0 768\nsize 32 32\nfill 640 384\n", flow, error);
    const std::vector<uint8_t> bytes = WriteGridMap(flow);
    std::FILE* f = std::fopen("flow.bin", "wb");
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::printf("warm-up: 1000 rounds of 16384 particles, processor time; unbound (before) against bounded (after)\n");
    bool ok = true;
    for (const SWarmUpCase& c : kWarmUps) {
        const double before = LoadAndRun(WarmUpDescription(c, "0"), CParticleSystem::kMaxWarmUpRounds);
        std::vector<double> after;
        for (int i = 0; i < 5; ++i)
            after.push_back(LoadAndRun(WarmUpDescription(c, "1000"), 0));
        const double bounded = Median(after);
        ok = ok && bounded <= kWarmUpGoalMs;
        std::printf("  %-10s before %9.1f ms   after %7.1f ms   %s\n", c.name, before, bounded,
                    bounded <= kWarmUpGoalMs ? "ok" : "OVER");
    }
    std::printf("  goal: every warm-up at most %.0f ms: %s\n", kWarmUpGoalMs, ok ? "ok" : "OVER");
    DestroyAssetManager();
    return ok;
}

void WriteDot(const std::filesystem::path& path)
{
    std::vector<unsigned char> rgba(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            float d = std::hypot(x - 15.5f, y - 15.5f) / 16;
            unsigned char* p = &rgba[static_cast<size_t>((y * 32 + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<unsigned char>(d >= 1 ? 0 : 255 * (1 - d));
        }
    lodepng::encode(path.string(), rgba, 32, 32);
}

// A picture as large as the dot and clear all over.
void WriteClear(const std::filesystem::path& path)
{
    std::vector<unsigned char> rgba(32 * 32 * 4, 0);
    lodepng::encode(path.string(), rgba, 32, 32);
}

void BeginFrame()
{
    RenderContext->ClearFrame();
    RenderContext->SetTransforms(TMatrix4(), RenderContext->GetCanvasProjection(), TMatrix4());
    RenderContext->SetClip(TClipQuad(0.01f, 0.01f, 1280, 768));
}

void Sync()
{
    uint8_t pixel[4];
    RenderContext->GetDevice()->ReadPixels(0, 0, 1, 1, pixel);
}

struct SSprites {
    std::vector<std::unique_ptr<TSprite>> sprites;
    std::vector<TVec2> home;

    explicit SSprites(const TSafePointer<TTexture*>& texture)
    {
        uint32_t s = 7;
        auto unit = [&s] {
            s = s * 1103515245u + 12345u;
            return static_cast<float>((s >> 8) & 0xFFFF) / 65535.0f;
        };
        for (int i = 0; i < kCount; ++i) {
            auto sprite = std::make_unique<TSprite>();
            sprite->SetTexture(texture);
            home.emplace_back(unit() * 1280, unit() * 768);
            sprite->x = home.back().x;
            sprite->y = home.back().y;
            sprite->Transform();
            sprites.push_back(std::move(sprite));
        }
    }
    void Frame(int f, bool move, int filter)
    {
        BeginFrame();
        for (size_t i = 0; i < sprites.size(); ++i) {
            TSprite& s = *sprites[i];
            s.SetFilterMode(filter);
            if (move) {
                float d = std::sin(static_cast<float>(f) * 0.05f + static_cast<float>(i)) * 8;
                s.x = home[i].x + d;
                s.y = home[i].y + d;
                s.Transform();
            }
            s.Draw();
        }
        RenderContext->Present();
    }
};

struct SParticles {
    CAnimator animator;
    CParticleSystem system{&animator, "bench"};

    SParticles()
    {
        XmlNode doc;
        doc.Parse(kDescription);
        TXmlNode root("file");
        doc.ToBinary(root);
        root.Flush();
        TXmlNode* model = nullptr;
        if (root.NextChild(&model))
            system.LoadXml(*model);
        EngineSrand(1);
        system.Update(1.0f / 60);
    }
    void Frame()
    {
        BeginFrame();
        system.Update(1.0f / 60);
        system.Render();
        RenderContext->Present();
    }
};


// A device that keeps its textures in memory and collects each frame's
// vertices in one reused buffer, as the OpenGL device batches them, but draws
// nothing: what remains is the engine's own work. As there, quads (a sprite's
// four-vertex strip, each quad of a quad list) go in as their four vertices,
// which a shared index pattern draws, and anything else as its triangles.
class TCollectingDevice : public THeadlessDevice {
public:
    void Draw(const SVertex* vertices, int count, int mode) override
    {
        const bool quads = mode == kQuadList || (mode == kTriangleStrip && count == 4);
        const size_t n = static_cast<size_t>(quads ? count / 4 * 4 : TriangleVertexCount(mode, count));
        // The buffer only grows: a frame writes over the last one's vertices.
        if (used + n > batch.size())
            batch.resize(std::max(2 * batch.size(), used + n));
        if (quads)
            std::copy(vertices, vertices + n, batch.data() + used);
        else
            WriteTriangles(vertices, count, mode, batch.data() + used);
        used += n;
    }
    bool Present() override
    {
        used = 0;
        return true;
    }

private:
    std::vector<SVertex> batch;
    size_t used = 0;
};

constexpr double kGoal = 1.5;

// Runs the four paths in turns on the render context's current device; the
// particles' ratio to the sprite path `goalPath` is held against the goal
// (false when over it).
bool RunSection(const char* title, int rounds, int frames, int goalPath)
{
    bool ok = true;
    CreateAssetManager();
    {
        SSprites sprites(AssetManager()->sharedMap->GetTexture("dot32"));
        SParticles particles;
        std::printf("%s: %d live particles against %d sprites of 32 x 32, %d rounds of %d frames\n", title,
                    particles.system.GetParticleCount(), kCount, rounds, frames);
        const char* names[4] = {"sprites, standing", "sprites, moving", "sprites, smoothed", "particles"};
        std::vector<double> ms[4];
        for (int round = -1; round < rounds; ++round) {
            for (int path = 0; path < 4; ++path) {
                Sync();
                TClock::time_point start = TClock::now();
                for (int f = 0; f < frames; ++f) {
                    if (path == 3)
                        particles.Frame();
                    else
                        sprites.Frame(round * frames + f, path > 0, path == 2 ? 1 : 0);
                }
                Sync();
                double s = std::chrono::duration<double>(TClock::now() - start).count();
                if (round >= 0)  // round -1 warms up
                    ms[path].push_back(s * 1000 / frames);
            }
        }
        for (int path = 0; path < 4; ++path)
            std::printf("  %-18s %8.3f ms per frame\n", names[path], Median(ms[path]));
        for (int path = 0; path < 3; ++path)
            std::printf("  particles / %-18s %.2f\n", names[path], Median(ms[3]) / Median(ms[path]));
        // Each round's own ratio shows the spread the load gave the median.
        std::vector<double> ratios;
        for (size_t r = 0; r < ms[3].size(); ++r)
            ratios.push_back(ms[3][r] / ms[goalPath][r]);
        std::sort(ratios.begin(), ratios.end());
        const double ratio = Median(ms[3]) / Median(ms[goalPath]);
        ok = ratio <= kGoal;
        std::printf("  goal: particles / %s at most %.1f: %.2f (rounds %.2f to %.2f) %s\n", names[goalPath], kGoal,
                    ratio, ratios.front(), ratios.back(), ok ? "ok" : "OVER");
    }
    DestroyAssetManager();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qm-bench-particles-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "assets");
    WriteDot(dir / "assets" / "dot32.png");
    WriteClear(dir / "assets" / "clear32.png");
    std::filesystem::current_path(dir);
    std::printf("bench_Particles (goals: every warm-up at most 50 ms; particles at most 1.5 x moving sprites'"
                " engine work, and 1.5 x standing sprites' frame on OpenGL)\n");

    TRender::Create();
    RenderContext->CreateDevice(std::make_unique<TCollectingDevice>());
    bool ok = RunWarmUps();
    ok = RunSection("engine work (vertices collected, nothing drawn)", rounds, frames, 1) && ok;
    TRender::Destroy();

    int result = 1;
    {
        TBenchWindow window;
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            std::fprintf(stderr, "bench: no video: %s\n", SDL_GetError());
        else if (window.Open()) {
            TRender::Create();
            RenderContext->CreateDevice(TGLDevice::Create(window.window));
            const char* threads = std::getenv("LP_NUM_THREADS");
            std::string title = std::string("OpenGL (") + reinterpret_cast<const char*>(SDL_GetCurrentVideoDriver()) +
                                ", rasteriser threads " + (threads ? threads : "by default") + ", " +
                                std::to_string(std::thread::hardware_concurrency()) + " processors)";
            ok = RunSection(title.c_str(), rounds, frames, 0) && ok;
            TRender::Destroy();
            result = ok ? 0 : 2;
        }
    }
    SDL_Quit();
    std::filesystem::current_path(dir.parent_path());
    std::filesystem::remove_all(dir);
    return result;
}
