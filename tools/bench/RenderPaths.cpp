// Draws the same frames three ways and prints frames per second of each: the
// engine's sprite path (render context, GL device, textures, sprites), SDL2's
// own 2D renderer on OpenGL with the same textures and positions, and a raw
// OpenGL loop of the same quads (one upload per frame, one draw per texture
// run), which is what this machine can do at best.
// The fill-free scene shows the cost of submitting sprites (the pixels cost
// next to nothing); the others are bound by the rasteriser's fill rate.
//   bench_RenderPaths [--seconds=S] [--scene=NAME-PREFIX] [--profile=PATH [--frames=N]]
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "platform/gl/TGLApi.h"
#include "platform/gl/TGLDevice.h"
#include "tools/bench/BenchWindow.h"

namespace {

// One picture: RGBA bytes of w × h, drawn from (0, 0)-(w, h) of a texture of
// texW × texH (power-of-two sides).
struct SPictureData {
    int w, h, texW, texH;
    std::vector<uint8_t> rgba;  // texW × texH
};

// One quad of a scene: picture index and its centre; the centre drifts with the frame.
struct SQuad {
    int picture;
    float x, y;
};

struct SScene {
    const char* name;
    std::vector<SPictureData> pictures;
    std::vector<SQuad> quads;
};

SPictureData MakePicture(int w, int h, int texW, int texH, int seed, bool opaque)
{
    SPictureData p{w, h, texW, texH, std::vector<uint8_t>(static_cast<size_t>(texW) * texH * 4, 0)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* d = &p.rgba[(static_cast<size_t>(y) * texW + x) * 4];
            float dx = (x - w / 2.0f) / (w / 2.0f), dy = (y - h / 2.0f) / (h / 2.0f);
            float r = std::sqrt(dx * dx + dy * dy);
            d[0] = static_cast<uint8_t>(x * 255 / w);
            d[1] = static_cast<uint8_t>(y * 255 / h);
            d[2] = static_cast<uint8_t>(seed * 40);
            d[3] = opaque ? 255 : static_cast<uint8_t>(r >= 1 ? 0 : 255 * (1 - r));
        }
    return p;
}

float Rand01(uint32_t& s)
{
    s = s * 1103515245u + 12345u;
    return static_cast<float>((s >> 8) & 0xFFFF) / 65535.0f;
}

SScene TypicalScene()
{
    SScene s{"typical: 2 backgrounds, 20 x 512, 100 x 128", {}, {}};
    s.pictures.push_back(MakePicture(1024, 768, 1024, 1024, 1, true));
    s.pictures.push_back(MakePicture(1024, 768, 1024, 1024, 2, true));
    for (int i = 0; i < 4; ++i)
        s.pictures.push_back(MakePicture(512, 512, 512, 512, 3 + i, false));
    for (int i = 0; i < 8; ++i)
        s.pictures.push_back(MakePicture(128, 128, 128, 128, i, false));
    s.quads.push_back({0, 512, 384});
    s.quads.push_back({1, 768, 384});
    uint32_t seed = 7;
    for (int i = 0; i < 20; ++i)
        s.quads.push_back({2 + i % 4, Rand01(seed) * 1280, Rand01(seed) * 768});
    for (int i = 0; i < 100; ++i)
        s.quads.push_back({6 + i % 8, Rand01(seed) * 1280, Rand01(seed) * 768});
    return s;
}

// Tiny sprites whose pixels cost next to nothing: what is left is the cost of
// submitting them. 64 textures of 4 × 4 in runs of 1 to 8 sprites of the same
// texture, as the pictures of one sheet or layer follow each other in a scene.
SScene FillFreeScene()
{
    SScene s{"fill-free: 5000 x 4 from 64 textures", {}, {}};
    for (int i = 0; i < 64; ++i)
        s.pictures.push_back(MakePicture(4, 4, 4, 4, i, false));
    uint32_t seed = 13;
    int picture = 0;
    while (s.quads.size() < 5000) {
        int run = 1 + static_cast<int>(Rand01(seed) * 7.999f);
        picture = (picture + 1 + static_cast<int>(Rand01(seed) * 62.999f)) % 64;
        for (int k = 0; k < run && s.quads.size() < 5000; ++k)
            s.quads.push_back({picture, Rand01(seed) * 1280, Rand01(seed) * 768});
    }
    return s;
}

SScene SmallSpritesScene()
{
    SScene s{"5000 x 32", {}, {}};
    s.pictures.push_back(MakePicture(32, 32, 32, 32, 1, false));
    uint32_t seed = 11;
    for (int i = 0; i < 5000; ++i)
        s.quads.push_back({0, Rand01(seed) * 1280, Rand01(seed) * 768});
    return s;
}

// Position of quad i in frame f: a small drift so that every frame rewrites vertices.
void QuadCentre(const SQuad& q, int i, int f, float& x, float& y)
{
    bool background = q.picture < 2 && q.x == 512 + 256 * q.picture;
    float d = background ? 0 : std::sin(f * 0.05f + i) * 8;
    x = q.x + d;
    y = q.y + d;
}

using TClock = std::chrono::steady_clock;

// One way of drawing a scene; the runner alternates between the ways in
// rounds, so that load from elsewhere on the machine hits them alike.
class IPath {
public:
    virtual ~IPath() = default;
    virtual const char* Name() const = 0;
    virtual bool Setup(const SScene& scene) = 0;
    // Makes the path's context current.
    virtual void Activate() = 0;
    virtual void Frame(const SScene& scene, int f) = 0;
    // Waits until every frame sent so far is drawn.
    virtual void Sync() = 0;
};

// The engine's path: textures as texture assets, one sprite per quad.
class TEnginePath : public IPath {
public:
    ~TEnginePath() override
    {
        if (!RenderContext)
            return;
        Activate();
        sprites.clear();
        textures.clear();
        TRender::Destroy();
    }
    const char* Name() const override { return "sprites (engine)"; }
    bool Setup(const SScene& scene) override
    {
        if (!w.Open(true))
            return false;
        TRender::Create();
        RenderContext->CreateDevice(TGLDevice::Create(w.window));
        if (!RenderContext->GetDevice())
            return false;
        for (const SPictureData& p : scene.pictures) {
            textures.push_back(std::make_unique<TTexture>(p.texW, p.texH, kTextureManaged));
            textures.back()->CopyImageToRect(p.rgba.data(), 0, 0, p.texW, p.texH);
        }
        for (const SQuad& q : scene.quads) {
            const SPictureData& p = scene.pictures[q.picture];
            auto s = std::make_unique<TSprite>();
            s->SetTexture(textures[q.picture].get());
            if (p.w != p.texW || p.h != p.texH)
                s->SetSourceRect(0, 0, p.w, p.h);
            sprites.push_back(std::move(s));
        }
        return true;
    }
    void Activate() override { SDL_GL_MakeCurrent(w.window, w.context); }
    void Frame(const SScene& scene, int f) override
    {
        RenderContext->ClearFrame();
        RenderContext->SetTransforms(TMatrix4(), RenderContext->GetCanvasProjection(), TMatrix4());
        RenderContext->SetClip(TClipQuad(0.01f, 0.01f, 1280, 768));
        for (size_t i = 0; i < sprites.size(); ++i) {
            QuadCentre(scene.quads[i], static_cast<int>(i), f, sprites[i]->x, sprites[i]->y);
            sprites[i]->Transform();
            sprites[i]->Draw();
        }
        RenderContext->Present();
    }
    void Sync() override
    {
        uint8_t pixel[4];
        RenderContext->GetDevice()->ReadPixels(0, 0, 1, 1, pixel);
    }

private:
    TBenchWindow w;
    std::vector<std::unique_ptr<TTexture>> textures;
    std::vector<std::unique_ptr<TSprite>> sprites;
};

// SDL2's 2D renderer on OpenGL with the same textures and positions.
class TSdlPath : public IPath {
public:
    ~TSdlPath() override
    {
        for (SDL_Texture* t : textures)
            SDL_DestroyTexture(t);
        if (renderer)
            SDL_DestroyRenderer(renderer);
    }
    const char* Name() const override { return "SDL_Renderer"; }
    bool Setup(const SScene& scene) override
    {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        if (!w.Open(false))
            return false;
        renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer) {
            std::fprintf(stderr, "bench: no SDL renderer: %s\n", SDL_GetError());
            return false;
        }
        for (const SPictureData& p : scene.pictures) {
            SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                               p.texW, p.texH);
            SDL_UpdateTexture(t, nullptr, p.rgba.data(), p.texW * 4);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            textures.push_back(t);
        }
        return true;
    }
    // The renderer makes its own context current on every call.
    void Activate() override {}
    void Frame(const SScene& scene, int f) override
    {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (size_t i = 0; i < scene.quads.size(); ++i) {
            const SPictureData& p = scene.pictures[scene.quads[i].picture];
            float x, y;
            QuadCentre(scene.quads[i], static_cast<int>(i), f, x, y);
            SDL_Rect src{0, 0, p.w, p.h};
            SDL_FRect dst{x - p.w / 2, y - p.h / 2, static_cast<float>(p.w), static_cast<float>(p.h)};
            SDL_RenderCopyF(renderer, textures[scene.quads[i].picture], &src, &dst);
        }
        SDL_RenderPresent(renderer);
    }
    void Sync() override
    {
        uint32_t pixel;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    }

private:
    TBenchWindow w;
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Texture*> textures;
};

const char* const kRawVertex = R"(#version 330 core
in vec2 aPos;
in vec2 aUV;
out vec2 vUV;
void main()
{
    gl_Position = vec4(aPos.x / 640.0 - 1.0, 1.0 - aPos.y / 384.0, 0.0, 1.0);
    vUV = aUV;
}
)";

const char* const kRawFragment = R"(#version 330 core
uniform sampler2D uSampler;
in vec2 vUV;
out vec4 outColor;
void main()
{
    outColor = texture(uSampler, vUV);
}
)";

// The same quads straight on OpenGL: all vertices of a frame in one upload, one
// draw per run of quads with the same texture.
class TRawPath : public IPath {
public:
    ~TRawPath() override
    {
        if (!program)
            return;
        Activate();
        gl.DeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
        gl.DeleteBuffers(1, &vbo);
        gl.DeleteVertexArrays(1, &vao);
        gl.DeleteProgram(program);
    }
    const char* Name() const override { return "raw OpenGL"; }
    bool Setup(const SScene& scene) override
    {
        const char* attributes[] = {"aPos", "aUV"};
        if (!w.Open(true) || !gl.Load() ||
            !(program = BuildGLProgram(gl, kRawVertex, kRawFragment, attributes, 2)))
            return false;
        gl.UseProgram(program);
        gl.GenVertexArrays(1, &vao);
        gl.BindVertexArray(vao);
        gl.GenBuffers(1, &vbo);
        gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(0));
        gl.EnableVertexAttribArray(1);
        gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
        textures.resize(scene.pictures.size());
        gl.GenTextures(static_cast<GLsizei>(textures.size()), textures.data());
        for (size_t i = 0; i < textures.size(); ++i) {
            const SPictureData& p = scene.pictures[i];
            gl.BindTexture(GL_TEXTURE_2D, textures[i]);
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.texW, p.texH, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                          p.rgba.data());
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        }
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.Viewport(0, 0, 1280, 768);
        return true;
    }
    void Activate() override { SDL_GL_MakeCurrent(w.window, w.context); }
    void Frame(const SScene& scene, int f) override
    {
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        vertices.clear();
        for (size_t i = 0; i < scene.quads.size(); ++i) {
            const SPictureData& p = scene.pictures[scene.quads[i].picture];
            float x, y;
            QuadCentre(scene.quads[i], static_cast<int>(i), f, x, y);
            float l = x - p.w / 2, t = y - p.h / 2, r = l + p.w, b = t + p.h;
            float ur = static_cast<float>(p.w) / p.texW, vb = static_cast<float>(p.h) / p.texH;
            const float q[6][4] = {{l, b, 0, vb}, {l, t, 0, 0},    {r, b, ur, vb},
                                   {l, t, 0, 0},  {r, b, ur, vb}, {r, t, ur, 0}};
            vertices.insert(vertices.end(), &q[0][0], &q[0][0] + 24);
        }
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                      vertices.data(), GL_STREAM_DRAW);
        size_t first = 0;
        for (size_t i = 1; i <= scene.quads.size(); ++i) {
            if (i < scene.quads.size() && scene.quads[i].picture == scene.quads[first].picture)
                continue;
            gl.BindTexture(GL_TEXTURE_2D, textures[scene.quads[first].picture]);
            gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(first * 6), static_cast<GLsizei>((i - first) * 6));
            first = i;
        }
        SDL_GL_SwapWindow(w.window);
    }
    void Sync() override
    {
        uint8_t pixel[4];
        gl.ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    }

private:
    TBenchWindow w;
    TGLApi gl;
    GLuint program = 0, vao = 0, vbo = 0;
    std::vector<GLuint> textures;
    std::vector<float> vertices;
};

// CPU time of the whole process (every thread of the software rasteriser
// included): a measure of the work that other load on the machine hardly moves.
double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The value at fraction q (0..1) of the sorted values.
double Quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

struct SOptions {
    double seconds = 10;            // measuring time per scene
    const char* only = nullptr;     // a scene name prefix, or all scenes
    const char* profile = nullptr;  // draw only this path, for a profiler
    int profileFrames = 0;          // frames of a profile run; 0: ten seconds
};

// Seconds (wall, CPU) that `frames` frames of a path take, drawn to the end.
void TimeFrames(IPath& path, const SScene& scene, int firstFrame, int frames, double& wall, double& cpu)
{
    path.Activate();
    path.Sync();
    TClock::time_point start = TClock::now();
    double cpuStart = ProcessSeconds();
    for (int f = 0; f < frames; ++f)
        path.Frame(scene, firstFrame + f);
    path.Sync();
    wall = std::chrono::duration<double>(TClock::now() - start).count();
    cpu = ProcessSeconds() - cpuStart;
}

// Draws one path alone and prints its frame rate: a run to look at with a
// profiler. A fixed number of frames gives counts (callgrind) that can be
// subtracted between two runs.
void ProfilePath(IPath* const* paths, const SScene& scene, const SOptions& options)
{
    const char* const keys[3] = {"engine", "sdl", "raw"};
    for (int i = 0; i < 3; ++i) {
        if (std::string(options.profile) != keys[i])
            continue;
        int frames = options.profileFrames;
        double wall = 0, cpu = 0;
        if (frames > 0)
            TimeFrames(*paths[i], scene, 0, frames, wall, cpu);
        for (double spent = 0; options.profileFrames == 0 && spent < 10; spent += wall, frames += 10)
            TimeFrames(*paths[i], scene, frames, 10, wall, cpu);
        std::printf("%s, %s: %d frames\n", scene.name, paths[i]->Name(), frames);
    }
}

// Frame times of the paths, one frame of each per round.
struct SComparison {
    int rounds = 0;
    std::vector<double> frameWall[3], frameCpu[3];  // ms
    std::vector<double> wallRatio[2], cpuRatio[2];  // raw / engine, SDL / engine
};

// The paths take turns frame by frame until the time is up, so that load from
// elsewhere on the machine hits them alike. The rounds go through all six
// orders of the three paths: a path's frame can pay for what the driver still
// does for the frame before it (threads winding down, buffers freed), and
// each path must follow each other one as often.
SComparison Compare(IPath* const* paths, const SScene& scene, double seconds)
{
    double wall = 0, cpu = 0;
    // Warm-up: shaders compiled, driver buffers grown.
    for (int i = 0; i < 3; ++i)
        for (double spent = 0; spent < 0.3; spent += wall)
            TimeFrames(*paths[i], scene, 0, 1, wall, cpu);
    SComparison c;
    TClock::time_point end =
        TClock::now() + std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(seconds));
    for (; TClock::now() < end; ++c.rounds) {
        double w[3], t[3];
        static const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        for (int k = 0; k < 3; ++k) {
            int i = orders[c.rounds % 6][k];
            TimeFrames(*paths[i], scene, c.rounds, 1, w[i], t[i]);
            c.frameWall[i].push_back(w[i] * 1000);
            c.frameCpu[i].push_back(t[i] * 1000);
        }
        for (int j = 0; j < 2; ++j) {
            c.wallRatio[j].push_back(w[2 - j] / w[0]);
            c.cpuRatio[j].push_back(t[2 - j] / t[0]);
        }
    }
    return c;
}

// The headline is the engine's speed relative to each other path per round
// (the other's frame time over the engine's), by CPU time: its median over the
// rounds, with the quartiles.
void PrintComparison(IPath* const* paths, const SScene& scene, const SComparison& c)
{
    std::printf("%s (%d rounds of one frame per path)\n", scene.name, c.rounds);
    std::printf("  %-22s %16s %16s\n", "median", "frame ms (wall)", "frame ms (CPU)");
    for (int i = 0; i < 3; ++i)
        std::printf("  %-22s %16.2f %16.2f\n", paths[i]->Name(), Quantile(c.frameWall[i], 0.5),
                    Quantile(c.frameCpu[i], 0.5));
    std::printf("  engine speed relative to, median (quartiles) of the rounds:\n");
    const char* const others[2] = {"raw OpenGL", "SDL_Renderer"};
    for (int j = 0; j < 2; ++j)
        std::printf("  %-22s CPU %.3f (%.3f .. %.3f)   wall %.3f (%.3f .. %.3f)\n", others[j],
                    Quantile(c.cpuRatio[j], 0.5), Quantile(c.cpuRatio[j], 0.25), Quantile(c.cpuRatio[j], 0.75),
                    Quantile(c.wallRatio[j], 0.5), Quantile(c.wallRatio[j], 0.25), Quantile(c.wallRatio[j], 0.75));
}

void RunScene(const SScene& scene, const SOptions& options)
{
    std::unique_ptr<IPath> owned[] = {std::make_unique<TEnginePath>(), std::make_unique<TSdlPath>(),
                                      std::make_unique<TRawPath>()};
    IPath* paths[3] = {owned[0].get(), owned[1].get(), owned[2].get()};
    bool ready = true;
    for (IPath* p : paths) {
        if (ready && !p->Setup(scene)) {
            std::fprintf(stderr, "bench: %s cannot start\n", p->Name());
            ready = false;
        }
    }
    if (ready && options.profile)
        ProfilePath(paths, scene, options);
    else if (ready)
        PrintComparison(paths, scene, Compare(paths, scene, options.seconds));
    // The engine's path goes last: its render context is the global one.
    owned[1].reset();
    owned[2].reset();
}

}  // namespace

int main(int argc, char** argv)
{
    SOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--seconds=", 0) == 0)
            options.seconds = std::max(1, std::atoi(a.c_str() + 10));
        else if (a.rfind("--profile=", 0) == 0)
            options.profile = argv[i] + 10;
        else if (a.rfind("--frames=", 0) == 0)
            options.profileFrames = std::max(1, std::atoi(a.c_str() + 9));
        else if (a.rfind("--scene=", 0) == 0)
            options.only = argv[i] + 8;
        else {
            std::fprintf(stderr, "usage: bench_RenderPaths [--seconds=S] [--scene=typical|5000|fill-free]\n"
                                 "       [--profile=engine|sdl|raw [--frames=N]]: draws only that path\n");
            return 1;
        }
    }
    // The rasteriser allocates and frees its per-frame memory in large blocks;
    // returned to the system each time, every frame pays page faults whose cost
    // swings tenfold with the machine's state. Kept, the paths compare on
    // their own work.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 256 << 20);
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("rasteriser threads (LP_NUM_THREADS): %s; %u processors\n", threads ? threads : "default",
                std::thread::hardware_concurrency());
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench: no video: %s\n", SDL_GetError());
        return 1;
    }
    SScene (*const makers[])() = {TypicalScene, SmallSpritesScene, FillFreeScene};
    for (auto make : makers) {
        SScene scene = make();
        if (!options.only || std::string(scene.name).rfind(options.only, 0) == 0)
            RunScene(scene, options);
    }
    SDL_Quit();
    return 0;
}
