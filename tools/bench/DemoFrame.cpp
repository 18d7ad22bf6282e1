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
// Nothing moves in the hall then: the tree rests, and "Frame" is its frame as
// the game makes it, drawn again from the last one without an update (the
// program says so, and fails when the screen does not rest). "Moved" is the
// frame after a change from outside (as while the mouse moves): the whole
// update and drawing, the drawing kept for the rest (no goal).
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
#include "engine/render/TFrameRecording.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "engine/window/TRest.h"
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

// The draws of the counting device, for the "draws" counter (null on the GL device).
long* drawCount = nullptr;
CQuest* quest = nullptr;
// A frame of the hall drawn in full, as the device received it.
TFrameRecording frame;

long DrawsSoFar() { return drawCount ? *drawCount : 0; }

void CountDraws(benchmark::State& state, long before)
{
    if (drawCount)
        state.counters["draws"] = static_cast<double>(*drawCount - before) / static_cast<double>(state.iterations());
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

// One draw of the frame made again: a quad as a sprite of its texture whose
// vertices are the recorded ones placed on the canvas, anything else straight
// to the render context with its states.
struct SPicture {
    std::unique_ptr<TSprite> sprite;
    std::vector<SVertex> vertices;
    int mode = 0, blend = 0, filter = 0;
    TTextureHandle texture = 0;
    float textureTransform[4] = {1, 1, 0, 0};

    void Draw() const
    {
        if (sprite) {
            sprite->Draw();
            return;
        }
        RenderContext->SetBlendMode(blend);
        RenderContext->SetFilter(filter);
        const float* t = textureTransform;
        RenderContext->SetDeviceTexture(texture, t[0], t[1], t[2], t[3]);
        RenderContext->DrawVertices(vertices.data(), static_cast<int>(vertices.size()), mode);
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
    frame.ForEachDraw([&](const TFrameRecording::SDrawn& d) {
        SPicture picture;
        // Where the window's transforms put the vertices.
        const TMatrix4 place = d.transforms ? d.transforms[0] * d.transforms[2] : TMatrix4();
        for (int i = 0; i < d.count; ++i) {
            SVertex vertex = d.vertices[i];
            const TVec4 p = place.Transform(TVec4{vertex.x, vertex.y, vertex.z, 1});
            vertex.x = p.x, vertex.y = p.y, vertex.z = p.z;
            picture.vertices.push_back(vertex);
        }
        picture.mode = d.mode;
        picture.blend = d.blend < 0 ? 0 : d.blend;
        picture.filter = d.filter < 0 ? 0 : d.filter;
        picture.texture = d.texture < 0 ? 0 : static_cast<TTextureHandle>(d.texture);
        if (d.textureTransform)
            std::copy_n(d.textureTransform, 4, picture.textureTransform);
        auto found = textures.find(picture.texture);
        if (d.mode == kTriangleStrip && d.count == 4 && found != textures.end()) {
            TSafePointer<TTexture*> pointer(found->second);
            if (found->second->usedRect.Width() != 0)
                pointer.tag = &found->second->usedRect;
            picture.sprite = std::make_unique<TSprite>();
            picture.sprite->SetTexture(pointer);
            picture.sprite->SetBlendMode(picture.blend);
            picture.sprite->SetFilterMode(picture.filter);
            std::copy(picture.vertices.begin(), picture.vertices.end(), picture.sprite->bufferData);
        }
        pictures.push_back(std::move(picture));
    });
    return pictures;
}

void Frame(benchmark::State& state)
{
    const long draws = DrawsSoFar();
    for (auto _ : state)
        DrawScreen();
    CountDraws(state, draws);
}
BENCHMARK(Frame)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.05);

void Moved(benchmark::State& state)
{
    const long draws = DrawsSoFar();
    for (auto _ : state) {
        NoteScreenChange();
        DrawScreen();
    }
    CountDraws(state, draws);
}
BENCHMARK(Moved)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.05);

void Pictures(benchmark::State& state)
{
    const std::vector<SPicture> pictures = PicturesOfTheFrame();
    const long draws = DrawsSoFar();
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
    std::unique_ptr<IRenderDevice> device;
    if (kind == "gl") {
        window = std::make_unique<TBenchWindow>();
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "bench_DemoFrame: no video: %s\n", SDL_GetError());
            return 1;
        }
        if (!window->Open())
            return 1;
        device = TGLDevice::Create(window->window);
        if (!device)
            return 1;
    } else {
        auto counting = std::make_unique<TCountingDevice>();
        drawCount = &counting->drawCount;
        device = std::move(counting);
    }
    StartEngine(std::move(device));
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
    // The pictures come from a frame drawn in full.
    NoteScreenChange();
    BeginCanvasFrame();
    quest->UpdateTree(kFrameSeconds);
    RenderContext->BeginRecording(frame);
    quest->RenderTree();
    RenderContext->EndRecording();
    DrawScreen();
    DrawScreen();
    if (!quest->WasReplayed()) {
        std::fprintf(stderr, "bench_DemoFrame: the hall does not rest: every frame is updated and drawn in full\n");
        return 1;
    }
    const std::vector<SPicture> pictures = PicturesOfTheFrame();
    const size_t sprites = static_cast<size_t>(std::count_if(pictures.begin(), pictures.end(),
                                                             [](const SPicture& p) { return p.sprite != nullptr; }));
    std::printf("device %s; view %s: %zu entities; the screen rests: %zu draws, %zu of them quads of pictures\n",
                kind.c_str(), view->GetName().c_str(), view->GetEntities().size(), frame.DrawCount(), sprites);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    reporter.GetOutputStream().flush();
    std::printf("\nCPU-time ratio on the %s device, demo frame / pictures alone (goal <= 1.25x):\n", kind.c_str());
    reporter.PrintRatio("frame vs pictures", "Frame", "Pictures");
    std::printf("after a change from outside, updated and drawn in full (no goal):\n");
    reporter.PrintRatio("moved vs pictures", "Moved", "Pictures");
    benchmark::Shutdown();
    scene.reset();
    StopEngine();
    window.reset();
    if (kind == "gl")
        SDL_Quit();
    return 0;
}
