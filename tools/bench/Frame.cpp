// The frame tick of one scene on the headless device: the window manager's
// update (every window's animator: keyframe functions, models, glows), the
// asset manager's update, then the drawing of the window tree. Prints the
// median and 99th percentile of the frame time, and how the engine's update
// compares with its draw submission.
//
// The scene is made of parts, each adding its content to the scene window; the
// first part holds 200 animated models (sprites moved, turned, scaled and
// faded by keyframe functions, additive sparkles, text labels, a counter whose
// text changes, items with a glow). Later subsystems add their parts (entities
// of a view, particle systems) to kParts, and the same tick measures them.
//
// The device counts draws instead of recording them, so that the draw figure
// is the engine's own submission. Pictures and the font are made at start in a
// temporary folder.
//   bench_Frame [--frames=N]
#include <lodepng.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "animation/CAnimator.h"
#include "animation/CHighlight.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/text/BftFormat.h"
#include "engine/text/CText.h"
#include "tools/bench/BenchEngine.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 60;
constexpr int kItemPictures = 8;

// The window the scene's parts fill: its animator holds the models, and it
// updates the glows its items carry.
class TSceneWindow : public TWindow {
public:
    void Update(float dt) override
    {
        TWindow::Update(dt);
        for (auto& glow : glows)
            glow->Update(dt);
        ++frame;
        for (auto step : steps)
            step(*this, dt);
    }

    std::vector<std::unique_ptr<CHighlight>> glows;
    // Per-frame work of a part beyond the animator (a counter's text).
    std::vector<void (*)(TSceneWindow&, float)> steps;
    int frame = 0;
};

// A part of the scene: what it writes into the animator description, and what
// it sets up once the description is loaded.
struct SScenePart {
    const char* name;
    void (*describe)(std::string& models, std::string& functions);
    void (*attach)(TSceneWindow& window);
};

std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0, double e = 0)
{
    char line[512];
    std::snprintf(line, sizeof line, format, a, b, c, d, e);
    return line;
}

// A closed path of four points for model i's "pos": items drift around their place.
std::string DriftFunction(const std::string& model, int i, float x, float y)
{
    float r = 10 + i % 17, period = 2 + (i % 5) * 0.7f;
    std::string f = "<FUNC type=\"2d\" name=\"drift" + model + "\" handle=\"" + model + ".pos\" cycle=\"true\">";
    for (int k = 0; k <= 4; ++k) {
        float a = k * 1.5708f;
        f += Format("<POINT t=\"%.3f\" x=\"%.1f\" y=\"%.1f\"/>", period * k / 4, x + r * std::cos(a), y + r * std::sin(a));
    }
    return f + "</FUNC>";
}

std::string CycleFunction(const std::string& model, const char* handle, int i, float from, float to)
{
    float period = 1.5f + (i % 7) * 0.4f;
    return "<FUNC type=\"1d\" name=\"" + std::string(handle) + model + "\" handle=\"" + model + "." + handle +
           "\" cycle=\"true\">" + Format("<POINT t=\"0\" val=\"%.3f\"/>", from) +
           Format("<POINT t=\"%.3f\" val=\"%.3f\"/>", period / 2, to) +
           Format("<POINT t=\"%.3f\" val=\"%.3f\"/>", period, from) + "</FUNC>";
}

// 200 models: a background, 150 items (moved, some also turned, scaled or
// faded), 25 additive sparkles, 8 glowing items, 15 text labels and a counter.
void DescribeModels(std::string& models, std::string& functions)
{
    models += "<MODEL type=\"sprite\" id=\"back\" texture=\"bench/back\" x=\"640\" y=\"384\"/>";
    uint32_t seed = 5;
    auto random = [&seed](float range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f * range;
    };
    for (int i = 0; i < 150; ++i) {
        std::string id = "item" + std::to_string(i);
        float x = 40 + random(1200), y = 40 + random(690);
        models += "<MODEL type=\"sprite\" id=\"" + id + "\" texture=\"bench/item" + std::to_string(i % kItemPictures) +
                  "\"" + Format(" x=\"%.0f\" y=\"%.0f\"/>", x, y);
        functions += DriftFunction(id, i, x, y);
        if (i % 3 == 0)
            functions += CycleFunction(id, "angle", i, -0.3f, 0.3f);
        if (i % 4 == 1)
            functions += CycleFunction(id, "scale", i, 0.8f, 1.2f);
        if (i % 5 == 2)
            functions += CycleFunction(id, "trans", i, 0.2f, 1.0f);
    }
    for (int i = 0; i < 25; ++i) {
        std::string id = "spark" + std::to_string(i);
        models += "<MODEL type=\"sprite\" id=\"" + id + "\" texture=\"bench/item" + std::to_string(i % kItemPictures) +
                  "\" rend_type=\"add\"" + Format(" x=\"%.0f\" y=\"%.0f\"/>", 60 + random(1160), 60 + random(650));
        functions += CycleFunction(id, "trans", i, 0, 1);
    }
    for (int i = 0; i < 8; ++i) {
        std::string id = "glowing" + std::to_string(i);
        models += "<MODEL type=\"sprite\" id=\"" + id + "\" texture=\"bench/item" + std::to_string(i) + "\"" +
                  Format(" x=\"%.0f\" y=\"%.0f\"/>", 100 + 140 * i, 700);
    }
    for (int i = 0; i < 15; ++i) {
        std::string id = "label" + std::to_string(i);
        models += "<MODEL type=\"text\" id=\"" + id + "\" font=\"bench\" size=\"20\" text=\"Label number " +
                  std::to_string(i) + "\"" + Format(" x=\"%.0f\" y=\"%.0f\"/>", 100 + 70 * i, 40 + 40 * (i % 3));
        functions += CycleFunction(id, "trans", i, 0.5f, 1);
    }
    models += "<MODEL type=\"text\" id=\"counter\" font=\"bench\" size=\"20\" text=\"0\" x=\"1200\" y=\"20\"/>";
}

// The glowing items pulse; the counter shows a new number every tenth frame,
// as a timer or a score does.
void AttachModels(TSceneWindow& window)
{
    for (int i = 0; i < 8; ++i) {
        auto* model = SafeCast<CSpriteAnimModel>(window.animator.GetModel("glowing" + std::to_string(i)));
        if (!model)
            continue;
        auto glow = std::make_unique<CHighlight>(0.8f, 0.3f, 0.3f);
        model->SetHighlight(glow.get());
        glow->SetPulse(true);
        glow->SetLit(true);
        window.glows.push_back(std::move(glow));
    }
    window.steps.push_back([](TSceneWindow& w, float) {
        if (w.frame % 10 == 0)
            if (auto* counter = SafeCast<CText>(w.animator.GetModel("counter")))
                counter->SetText(std::to_string(w.frame / 10));
    });
}

const SScenePart kParts[] = {
    {"200 animated models", DescribeModels, AttachModels},
};

void WritePng(const std::string& path, int w, int h, uint32_t (*texel)(int x, int y, int w, int h, int seed), int seed)
{
    std::vector<unsigned char> rgba;
    rgba.reserve(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = texel(x, y, w, h, seed);
            rgba.insert(rgba.end(), {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
    lodepng::encode(path, rgba, static_cast<unsigned>(w), static_cast<unsigned>(h));
}

// A soft disc of a colour per seed, as R, G, B, A.
uint32_t ItemTexel(int x, int y, int w, int h, int seed)
{
    float dx = (x - w / 2.0f) / (w / 2.0f), dy = (y - h / 2.0f) / (h / 2.0f);
    float r = std::sqrt(dx * dx + dy * dy);
    uint32_t a = r >= 1 ? 0 : static_cast<uint32_t>(255 * (1 - r * r));
    return static_cast<uint32_t>(40 + 25 * seed) << 24 | static_cast<uint32_t>(x * 255 / w) << 16 |
           static_cast<uint32_t>(y * 255 / h) << 8 | a;
}

uint32_t BackTexel(int x, int y, int w, int h, int)
{
    return static_cast<uint32_t>(x * 255 / w) << 24 | static_cast<uint32_t>(y * 255 / h) << 16 | 0x6000FFu;
}

// Glyph cells of 10 × 24 pixels: a box inside each cell.
uint32_t GlyphTexel(int x, int y, int, int, int)
{
    bool ink = x % 10 > 1 && x % 10 < 8 && y > 4 && y < 20;
    return ink ? 0xFFFFFFFFu : 0xFFFFFF00u;
}

// Pictures and the font of the scene, in a temporary data folder that becomes
// the working directory.
bool MakeData(std::filesystem::path& folder)
{
    folder = std::filesystem::temp_directory_path() / "qm_bench_frame";
    std::error_code error;
    std::filesystem::create_directories(folder / "assets/bench", error);
    std::filesystem::create_directories(folder / "assets/fonts", error);
    std::filesystem::current_path(folder, error);
    if (error)
        return false;
    WritePng("assets/bench/back.png", 1024, 768, BackTexel, 0);
    for (int i = 0; i < kItemPictures; ++i)
        WritePng("assets/bench/item" + std::to_string(i) + ".png", 64, 64, ItemTexel, i);
    WritePng("assets/fonts/bench_20.png", 1024, 24, GlyphTexel, 0);
    SBftFile font;
    SBftPage page;
    page.id = 20;
    page.textureName = "bench_20";
    page.lineHeight = 24;
    for (int code = 32; code < 127; ++code) {
        SBftGlyph glyph;
        glyph.code = static_cast<uint16_t>(code);
        glyph.advance = 10;
        glyph.uLeft = (code - 32) * 10 / 1024.0f;
        glyph.uRight = (code - 31) * 10 / 1024.0f;
        glyph.vBottom = 1;
        page.glyphs.push_back(glyph);
    }
    font.pages.push_back(page);
    std::vector<uint8_t> bytes;
    WriteBft(bytes, font);
    std::ofstream("assets/fonts/bench.bft", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return true;
}

TSceneWindow* BuildScene()
{
    std::string models, functions;
    for (const SScenePart& part : kParts)
        part.describe(models, functions);
    std::ofstream("assets/bench/scene.xml")
        << "<ANIMATOR>" << models << "<ANIMATION name=\"default\">" << functions << "</ANIMATION></ANIMATOR>";
    auto* window = new TSceneWindow();
    window->SetRect(TRect(0, 0, 1280, 768));
    WindowManager->Show(window);
    window->LoadAnimator("bench/scene.xml", nullptr);
    window->animator.SetAnimation("default");
    for (const SScenePart& part : kParts)
        part.attach(*window);
    return window;
}

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

double Quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

// Times of one frame tick, CPU time of this thread (the headless device does
// all its work here) and the wall clock.
struct STick {
    double update, draw, wall;
};

// The frame tick as the application runs it, with a fixed dt.
STick Tick()
{
    auto wallStart = std::chrono::steady_clock::now();
    double start = ThreadSeconds();
    WindowManager->Update(kFrameSeconds);
    AssetManager()->Update(kFrameSeconds);
    double updated = ThreadSeconds();
    RenderContext->Present();
    RenderContext->ClearFrame();
    WindowManager->Render();
    double drawn = ThreadSeconds();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return {updated - start, drawn - updated, wall};
}

}  // namespace

int main(int argc, char** argv)
{
    int frames = 6000;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--frames=", 0) == 0) {
            frames = std::max(100, std::atoi(a.c_str() + 9));
        } else {
            std::fprintf(stderr, "usage: bench_Frame [--frames=N]\n");
            return 1;
        }
    }
    std::filesystem::path folder;
    if (!MakeData(folder)) {
        std::fprintf(stderr, "bench: cannot make the data folder\n");
        return 1;
    }
    TCountingDevice* device = StartEngine();
    TSceneWindow* window = BuildScene();
    for (int i = 0; i < 120; ++i)  // two seconds of animation: every picture and text made
        Tick();
    device->drawCount = device->vertexCount = 0;
    std::vector<double> frameMs, wallMs, updateMs, drawMs, ratio;
    for (int i = 0; i < frames; ++i) {
        STick t = Tick();
        frameMs.push_back((t.update + t.draw) * 1000);
        wallMs.push_back(t.wall * 1000);
        updateMs.push_back(t.update * 1000);
        drawMs.push_back(t.draw * 1000);
        ratio.push_back(t.update / std::max(t.draw, 1e-9));
    }
    std::printf("frame tick of %d models on the headless device, one thread, %d frames\n",
                window->animator.GetModelCount(), frames);
    for (const SScenePart& part : kParts)
        std::printf("  part: %s\n", part.name);
    std::printf("  draws per frame %.0f, vertices per frame %.0f\n", double(device->drawCount) / frames,
                double(device->vertexCount) / frames);
    std::printf("  %-24s %10s %10s\n", "ms per frame", "p50", "p99");
    std::printf("  %-24s %10.3f %10.3f\n", "frame (CPU time)", Quantile(frameMs, 0.5), Quantile(frameMs, 0.99));
    std::printf("  %-24s %10.3f %10.3f\n", "frame (wall clock)", Quantile(wallMs, 0.5), Quantile(wallMs, 0.99));
    std::printf("  %-24s %10.3f %10.3f\n", "update (CPU time)", Quantile(updateMs, 0.5), Quantile(updateMs, 0.99));
    std::printf("  %-24s %10.3f %10.3f\n", "draw submission (CPU)", Quantile(drawMs, 0.5), Quantile(drawMs, 0.99));
    std::printf("  update / draw submission: %.3f (median of the frames; quartiles %.3f .. %.3f)\n",
                Quantile(ratio, 0.5), Quantile(ratio, 0.25), Quantile(ratio, 0.75));
    StopEngine();
    std::error_code error;
    std::filesystem::current_path(folder.parent_path(), error);
    std::filesystem::remove_all(folder, error);
    return 0;
}
