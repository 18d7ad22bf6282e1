// One frame of the demo game's whole screen against drawing its pictures
// alone. "Frame" is the game scene of the demo quest (quests/quest_start/,
// loaded as "play" loads it, on an engine holding the string table, pictures
// and text styles that the game's start loads) in its start view once the
// guide's welcome has gone, updated and drawn as the
// window manager does it: the scene's window tree (the view with its animator,
// every entity with its visual and script-driven values, its effects; the
// inventory strip), then its overlay (the HUD bar). "Pictures" makes the same
// draws as plain sprites: the frame's draws are recorded once, and each quad
// becomes a sprite with that texture, those states and those vertices placed
// on the canvas by the window's transforms (so that each lands where the
// frame draws it), drawn through TSprite::Draw (any other primitive goes to
// the render context as it was).
// UpdateOnly and DrawOnly take the frame's two halves apart (no goal).
// All start warmed up: frames are drawn before the clock runs, and each
// repetition warms up again. Goal: frame <= 1.25 x pictures.
// Two devices:
// - "counting" (the default): the headless device counting draws instead of
//   making them. Drawing costs next to nothing there, so the figure shows the
//   engine's own work around the draws, at its most severe.
// - "gl": the game's OpenGL device in a hidden canvas-sized window, drawing
//   for real. CPU time is the main thread's: the engine's work and the
//   driver's part of each draw; the rasteriser's own threads fill the pixels.
//   bench_DemoFrame [--data=DIR] [--device=counting|gl] [benchmark options]
// DIR holds assets/ (default "data": run it from the source tree's root).
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "platform/gl/TGLDevice.h"
#include "quest/CQuest.h"
#include "scene/SceneModels.h"
#include "ui/UiModels.h"
#include "tools/bench/BenchEngine.h"
#include "tools/bench/BenchRatio.h"
#include "tools/bench/BenchWindow.h"
#include "views/CView.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 60;
// Frames drawn before any clock runs: the first ones lay out texts and load
// what the scene asks for late, and ten seconds of the scene's time see the
// guide's welcome out, so that the hall stands as a player mostly sees it.
constexpr int kWarmUpFrames = 600;

// The game's device with a recorder in front: every call goes on to it, and
// while recording each draw is kept with the states it was made under.
class TRecordingDevice : public IRenderDevice {
public:
    struct SDraw {
        std::vector<SVertex> vertices;
        int mode = 0;
        TTextureHandle texture = 0;
        float texTransform[4] = {1, 1, 0, 0};
        int blend = 0, filter = 0;
        // World and view: where the window's transforms put the vertices.
        TMatrix4 world, view;
    };

    explicit TRecordingDevice(std::unique_ptr<IRenderDevice> device) : inner(std::move(device)) {}

    bool Present() override { return inner->Present(); }
    bool Reset(int w, int h, bool fullscreen) override { return inner->Reset(w, h, fullscreen); }
    void GetScreenSize(int& w, int& h) const override { inner->GetScreenSize(w, h); }
    void Clear(uint32_t argb) override { inner->Clear(argb); }
    TTextureHandle CreateTexture(int w, int h, int kind) override { return inner->CreateTexture(w, h, kind); }
    void ReleaseTexture(TTextureHandle t) override { inner->ReleaseTexture(t); }
    bool GetTextureSize(TTextureHandle t, int& w, int& h) const override { return inner->GetTextureSize(t, w, h); }
    void GetTextureMemory(size_t& texels, size_t& copies) const override { inner->GetTextureMemory(texels, copies); }
    uint8_t* LockTexture(TTextureHandle t, int& pitch, bool write) override { return inner->LockTexture(t, pitch, write); }
    void UnlockTexture(TTextureHandle t) override { inner->UnlockTexture(t); }
    void WriteTexture(TTextureHandle t, int x, int y, int w, int h, const uint8_t* rgba) override
    {
        inner->WriteTexture(t, x, y, w, h, rgba);
    }
    void SetTexture(TTextureHandle t) override
    {
        state.texture = t;
        inner->SetTexture(t);
    }
    void SetTextureTransform(float su, float sv, float ou, float ov) override
    {
        state.texTransform[0] = su, state.texTransform[1] = sv, state.texTransform[2] = ou, state.texTransform[3] = ov;
        inner->SetTextureTransform(su, sv, ou, ov);
    }
    void SetBlendMode(int mode) override
    {
        state.blend = mode;
        inner->SetBlendMode(mode);
    }
    void SetFilter(int mode) override
    {
        state.filter = mode;
        inner->SetFilter(mode);
    }
    void SetTransforms(const TMatrix4& w, const TMatrix4& p, const TMatrix4& v) override
    {
        // Kept as they come and multiplied only for a recorded draw: passing
        // them on costs the frame no more than the device itself asks.
        state.world = w;
        state.view = v;
        inner->SetTransforms(w, p, v);
    }
    void SetClipPlanes(const float planes[4][4], int mask) override { inner->SetClipPlanes(planes, mask); }
    void SetRenderTarget(TTextureHandle t) override { inner->SetRenderTarget(t); }
    TTextureHandle GetRenderTarget() const override { return inner->GetRenderTarget(); }
    void Draw(const SVertex* vertices, int count, int mode) override
    {
        ++drawCount;
        if (recording) {
            SDraw d = state;
            d.vertices.assign(vertices, vertices + count);
            const TMatrix4 place = d.world * d.view;
            for (SVertex& vertex : d.vertices) {
                const TVec4 p = place.Transform(TVec4{vertex.x, vertex.y, vertex.z, 1});
                vertex.x = p.x, vertex.y = p.y, vertex.z = p.z;
            }
            d.mode = mode;
            draws.push_back(std::move(d));
        }
        inner->Draw(vertices, count, mode);
    }
    bool ReadPixels(int x, int y, int w, int h, uint8_t* bgra) override { return inner->ReadPixels(x, y, w, h, bgra); }

    bool recording = false;
    std::vector<SDraw> draws;
    long drawCount = 0;

private:
    std::unique_ptr<IRenderDevice> inner;
    SDraw state;
};

TRecordingDevice* device = nullptr;
CQuest* quest = nullptr;

void CountDraws(benchmark::State& state, long before)
{
    state.counters["draws"] = static_cast<double>(device->drawCount - before) / static_cast<double>(state.iterations());
}

void BeginCanvasFrame()
{
    RenderContext->Present();
    RenderContext->ClearFrame();
    RenderContext->SetTransforms(TMatrix4(), RenderContext->GetCanvasProjection(), TMatrix4());
}

// The whole screen, as the window manager updates and draws the scene.
void DrawScreen()
{
    BeginCanvasFrame();
    quest->UpdateTree(kFrameSeconds);
    quest->RenderTree();
}

// One recorded draw made again: a quad as a sprite of its texture whose
// vertices are the recorded ones, anything else straight to the render context.
struct SPicture {
    std::unique_ptr<TSprite> sprite;
    const TRecordingDevice::SDraw* draw = nullptr;

    void Draw() const
    {
        if (sprite) {
            sprite->Draw();
            return;
        }
        RenderContext->SetBlendMode(draw->blend);
        RenderContext->SetFilter(draw->filter);
        const float* t = draw->texTransform;
        RenderContext->SetDeviceTexture(draw->texture, t[0], t[1], t[2], t[3]);
        RenderContext->DrawVertices(draw->vertices.data(), static_cast<int>(draw->vertices.size()), draw->mode);
    }
};

// The frame's draws as pictures: each quad whose texture an asset map holds
// becomes a sprite (through the tagged pointer of a padded picture, as its
// holders draw it).
std::vector<SPicture> PicturesOfTheFrame()
{
    std::map<TTextureHandle, TTexture*> textures;
    for (TAssetMap* map : AssetManager()->GetMaps())
        map->ForEach([&](TAsset& asset) {
            if (TTexture* t = SafeCast<TTexture>(&asset); t && t->GetHandle())
                textures[t->GetHandle()] = t;
        });
    std::vector<SPicture> pictures;
    for (const TRecordingDevice::SDraw& d : device->draws) {
        SPicture picture;
        picture.draw = &d;
        auto found = textures.find(d.texture);
        if (d.mode == kTriangleStrip && d.vertices.size() == 4 && found != textures.end()) {
            TSafePointer<TTexture*> pointer(found->second);
            if (found->second->usedRect.Width() != 0)
                pointer.tag = &found->second->usedRect;
            picture.sprite = std::make_unique<TSprite>();
            picture.sprite->SetTexture(pointer);
            picture.sprite->SetBlendMode(d.blend);
            picture.sprite->SetFilterMode(d.filter);
            std::copy(d.vertices.begin(), d.vertices.end(), picture.sprite->bufferData);
        }
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

void Frame(benchmark::State& state)
{
    const long draws = device->drawCount;
    for (auto _ : state)
        DrawScreen();
    CountDraws(state, draws);
}
BENCHMARK(Frame)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.05);

// The frame's halves apart, to show where its cost lies: the tree's update
// alone, and drawing the tree alone (of a scene that no update moves on).
void UpdateOnly(benchmark::State& state)
{
    for (auto _ : state)
        quest->UpdateTree(kFrameSeconds);
}
BENCHMARK(UpdateOnly)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.05);

void DrawOnly(benchmark::State& state)
{
    const long draws = device->drawCount;
    for (auto _ : state) {
        BeginCanvasFrame();
        quest->RenderTree();
    }
    CountDraws(state, draws);
}
BENCHMARK(DrawOnly)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.05);

void Pictures(benchmark::State& state)
{
    const std::vector<SPicture> pictures = PicturesOfTheFrame();
    const long draws = device->drawCount;
    for (auto _ : state) {
        BeginCanvasFrame();
        for (const SPicture& picture : pictures)
            picture.Draw();
    }
    CountDraws(state, draws);
}
BENCHMARK(Pictures)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.05);

}  // namespace

int main(int argc, char** argv)
{
    std::string data = "data", kind = "counting";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--data=", 0) == 0)
            data = a.substr(7);
        else if (a.rfind("--device=", 0) == 0)
            kind = a.substr(9);
    }
    if (kind != "counting" && kind != "gl") {
        std::fprintf(stderr, "bench_DemoFrame: --device=%s: the devices are counting and gl\n", kind.c_str());
        return 1;
    }
    if (!EnterDataFolder("bench_DemoFrame", data, "quests/quest_start/start.xml"))
        return 1;
    TRatioReporter reporter;
    if (!InitInterleaved(argc, argv, reporter, {"--data=", "--device="}))
        return 1;
    std::unique_ptr<TBenchWindow> window;
    std::unique_ptr<IRenderDevice> inner;
    if (kind == "gl") {
        window = std::make_unique<TBenchWindow>();
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "bench_DemoFrame: no video: %s\n", SDL_GetError());
            return 1;
        }
        if (!window->Open())
            return 1;
        inner = TGLDevice::Create(window->window);
        if (!inner)
            return 1;
    } else {
        inner = std::make_unique<TCountingDevice>();
    }
    auto recording = std::make_unique<TRecordingDevice>(std::move(inner));
    device = recording.get();
    StartEngine(std::move(recording));
    InstallSceneModels();
    InstallUiModels();
    LoadGameResources();
    auto scene = std::make_unique<CQuest>();
    quest = scene.get();
    quest->Load("start");
    CView* view = quest->GetCurrentView();
    if (!view) {
        std::fprintf(stderr, "bench_DemoFrame: the demo quest opened no view\n");
        return 1;
    }
    for (int i = 0; i < kWarmUpFrames; ++i)
        DrawScreen();
    device->recording = true;
    DrawScreen();
    device->recording = false;
    const std::vector<SPicture> pictures = PicturesOfTheFrame();
    const size_t sprites = static_cast<size_t>(std::count_if(pictures.begin(), pictures.end(),
                                                             [](const SPicture& p) { return p.sprite != nullptr; }));
    std::printf("device %s; view %s: %zu entities; the screen: %zu draws, %zu of them quads of pictures\n",
                kind.c_str(), view->GetName().c_str(), view->GetEntities().size(), device->draws.size(), sprites);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    reporter.GetOutputStream().flush();
    std::printf("\nCPU-time ratio on the %s device, demo frame / pictures alone (goal <= 1.25x):\n", kind.c_str());
    reporter.PrintRatio("frame vs pictures", "Frame", "Pictures");
    std::printf("its halves (no goal):\n");
    reporter.PrintRatio("update alone vs pictures", "UpdateOnly", "Pictures");
    reporter.PrintRatio("drawing alone vs pictures", "DrawOnly", "Pictures");
    benchmark::Shutdown();
    scene.reset();
    StopEngine();
    window.reset();
    if (kind == "gl")
        SDL_Quit();
    return 0;
}
