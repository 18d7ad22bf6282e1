// One frame of the demo game's location against drawing the same pictures
// alone. "Frame" is the start view of the demo quest (quests/quest_start/,
// loaded by the game scene as "play" loads it) updated and drawn: its
// animator, every entity with its visual and script-driven values, its
// effects, then the view's window tree on the render context. "Pictures" draws
// the same layers (the background and the layer of every entity of the view:
// its "defModel", else its id) as plain sprites through the render context.
// Goal: frame <= 1.25 x pictures.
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
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TLayeredImage.h"
#include "engine/render/TBackSprite.h"
#include "engine/render/TSprite.h"
#include "platform/gl/TGLDevice.h"
#include "quest/CQuest.h"
#include "scene/entities/CBaseEntity.h"
#include "scene/SceneModels.h"
#include "tools/bench/BenchEngine.h"
#include "tools/bench/BenchRatio.h"
#include "tools/bench/BenchWindow.h"
#include "views/CView.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 60;

TCountingDevice* device = nullptr;  // null on the GL device
CQuest* quest = nullptr;

long DrawCount()
{
    return device ? device->drawCount : 0;
}

void CountDraws(benchmark::State& state, long before)
{
    if (device)
        state.counters["draws"] =
            static_cast<double>(DrawCount() - before) / static_cast<double>(state.iterations());
}

// True when an entity of the view draws the layer: the one its "defModel"
// names, else the one of its id.
bool EntityLayer(const CView& view, const std::string& layer)
{
    for (const auto& entity : view.GetEntities()) {
        std::string model = entity->GetValue("defModel");
        if ((model.empty() ? entity->GetId() : model) == layer)
            return true;
    }
    return false;
}

// The pictures the view draws, as sprites: a 1280-wide background from its
// two halves ("back" and "back+"), every other layer from its region.
std::vector<std::unique_ptr<TSprite>> PictureSprites(CView& view)
{
    std::vector<std::unique_ptr<TSprite>> sprites;
    TLayeredImage* picture = view.GetPicture();
    if (!picture)
        return sprites;
    const std::string back = view.GetValue("back");
    for (const TLayerItem& layer : picture->GetLayers()) {
        if (layer.name != back && !EntityLayer(view, layer.name))
            continue;
        const TTextureRegion* region = picture->FindRegion(layer.name);
        if (!region)
            continue;
        std::unique_ptr<TSprite> sprite;
        if (const TTextureRegion* right = picture->FindRegion(layer.name + "+")) {
            sprite = std::make_unique<TBackSprite>(*region, *right);
        } else {
            sprite = std::make_unique<TSprite>();
            sprite->SetTexture(region->texture);
            sprite->SetSourceRect(region->left, region->top, region->right, region->bottom);
        }
        const TPoint centre = layer.GetCenter();
        sprite->x = static_cast<float>(centre.x);
        sprite->y = static_cast<float>(centre.y);
        sprite->Transform();
        sprites.push_back(std::move(sprite));
    }
    return sprites;
}

void BeginCanvasFrame()
{
    RenderContext->Present();
    RenderContext->ClearFrame();
    RenderContext->SetTransforms(TMatrix4(), RenderContext->GetCanvasProjection(), TMatrix4());
}

void Frame(benchmark::State& state)
{
    CView* view = quest->GetCurrentView();
    const long draws = DrawCount();
    for (auto _ : state) {
        BeginCanvasFrame();
        view->Update(kFrameSeconds);
        view->RenderTree();
    }
    CountDraws(state, draws);
}
BENCHMARK(Frame)->Unit(benchmark::kMicrosecond);

void Pictures(benchmark::State& state)
{
    const std::vector<std::unique_ptr<TSprite>> sprites = PictureSprites(*quest->GetCurrentView());
    const long draws = DrawCount();
    for (auto _ : state) {
        BeginCanvasFrame();
        for (const auto& sprite : sprites)
            sprite->Draw();
    }
    CountDraws(state, draws);
}
BENCHMARK(Pictures)->Unit(benchmark::kMicrosecond);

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
    if (kind == "gl") {
        window = std::make_unique<TBenchWindow>();
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "bench_DemoFrame: no video: %s\n", SDL_GetError());
            return 1;
        }
        if (!window->Open())
            return 1;
        std::unique_ptr<TGLDevice> gl = TGLDevice::Create(window->window);
        if (!gl)
            return 1;
        StartEngine(std::move(gl));
    } else {
        device = StartEngine();
    }
    InstallSceneModels();
    auto scene = std::make_unique<CQuest>();
    quest = scene.get();
    quest->Load("start");
    CView* view = quest->GetCurrentView();
    if (!view) {
        std::fprintf(stderr, "bench_DemoFrame: the demo quest opened no view\n");
        return 1;
    }
    std::printf("device %s; view %s: %zu entities, %zu pictures\n", kind.c_str(), view->GetName().c_str(),
                view->GetEntities().size(), PictureSprites(*view).size());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    reporter.GetOutputStream().flush();
    std::printf("\nCPU-time ratio on the %s device, demo frame / pictures alone (goal <= 1.25x):\n", kind.c_str());
    reporter.PrintRatio("frame vs pictures", "Frame", "Pictures");
    benchmark::Shutdown();
    scene.reset();
    StopEngine();
    window.reset();
    if (kind == "gl")
        SDL_Quit();
    return 0;
}
