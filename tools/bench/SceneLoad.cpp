// Loading the demo game's largest view against decoding its pictures alone.
// The largest view is the view of the demo quest (quests/quest_start/) whose
// picture folder holds the most PNG bytes. "Load" is what the game scene's
// view factory does when the player arrives: the view's layered picture
// (batch.xml, layers.xml and its sheets read, decoded and made textures on the
// headless device), then the view built from its definition (entities,
// visuals, scripts run in their Lua states, the loose pictures of its dynamic
// objects). "Decode" reads and decodes the same pictures (those the load made
// textures of) and nothing else. Every load starts from an empty asset manager
// and a new game scene, made while the clock is stopped, so no picture comes
// from a cache. Goal: load <= 1.2 x decode; the exit code is 2 when missed.
//   bench_SceneLoad [--data=DIR] [--view=NAME] [benchmark options]
// DIR holds assets/ (default "data": run it from the source tree's root).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app/TMemoryReport.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/render/PictureFiles.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"
#include "quest/CQuest.h"
#include "scene/SceneModels.h"
#include "tools/bench/BenchEngine.h"
#include "tools/bench/BenchRatio.h"
#include "views/CView.h"

namespace {

constexpr double kGoal = 1.2;
constexpr const char* kQuestFolder = "assets/quests/quest_start/";
constexpr const char* kQuestFile = "quests/quest_start/start.xml";
constexpr const char* kQuestName = "start";

std::string viewName;
// The picture files a load of the view decodes, found by one load at start.
std::vector<std::filesystem::path> viewPictures;

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The PNG sheets of a view's picture folder, in name order.
std::vector<std::filesystem::path> Sheets(const std::string& view)
{
    std::vector<std::filesystem::path> sheets;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(kQuestFolder + view, ec))
        if (entry.path().extension() == ".png")
            sheets.push_back(entry.path());
    std::sort(sheets.begin(), sheets.end());
    return sheets;
}

uintmax_t SheetBytes(const std::string& view)
{
    uintmax_t total = 0;
    for (const auto& sheet : Sheets(view))
        total += std::filesystem::file_size(sheet);
    return total;
}

// The quest file's view elements (children of its groups with a name, but no
// scripts), in file order; stops at the first one `visit` answers true for.
template <typename Visit>
TXmlNode* WalkViews(TXmlNode& root, Visit visit)
{
    TXmlNode* group = nullptr;
    root.RestartChildren();
    while (root.NextChild(&group)) {
        TXmlNode* child = nullptr;
        group->RestartChildren();
        while (group->NextChild(&child))
            if (!child->IsName("SCRIPT") && !child->GetAttribute("name").empty() && visit(*child))
                return child;
    }
    return nullptr;
}

std::vector<std::string> ViewNames(TXmlNode& root)
{
    std::vector<std::string> names;
    WalkViews(root, [&](TXmlNode& view) {
        names.push_back(view.GetAttribute("name"));
        return false;
    });
    return names;
}

TXmlNode* FindView(TXmlNode& root, const std::string& name)
{
    return WalkViews(root, [&](TXmlNode& view) { return view.GetAttribute("name") == name; });
}

// The sheets of the view's picture that are textures on the device: every
// one, once the load has done what the player waits for.
size_t LoadedSheets(CView* view)
{
    TLayeredImage* picture = view ? view->GetPicture() : nullptr;
    if (!picture)
        return 0;
    std::set<TTexture*> sheets;
    for (const auto& [id, region] : picture->GetRegions())
        if (TTexture* texture = region.texture.GetRaw(); texture && texture->TestFlags(kAssetLoaded))
            sheets.insert(texture);
    return sheets.size();
}

// A fresh engine for one load: asset manager, a new game scene with the quest's
// files read (its script, the view definitions, the shared icons).
struct TFreshScene {
    TFreshScene()
    {
        CreateAssetManager();
        LoadXmlNode(kQuestFile, file);
        definition = FindView(file, viewName);
        quest = std::make_unique<CQuest>();
        quest->LoadQuestFiles(kQuestName);
    }
    ~TFreshScene()
    {
        quest.reset();
        DestroyAssetManager();
    }
    TXmlNode file;
    TXmlNode* definition = nullptr;
    std::unique_ptr<CQuest> quest;
};

// What the game scene does for a view the player arrives at: its layered
// picture loaded (both files read, every sheet decoded and made a texture),
// then the view built from its definition.
CView* LoadView(CQuest& quest, TXmlNode& definition)
{
    quest.AddAsset(viewName, AssetManager()->GetLayers(std::string(kQuestFolder).substr(7) + viewName + "/"));
    return quest.CreateView(definition);
}

void Load(benchmark::State& state)
{
    size_t entities = 0, textures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<TFreshScene>();
        state.ResumeTiming();
        CView* view = LoadView(*scene->quest, *scene->definition);
        benchmark::DoNotOptimize(view);
        state.PauseTiming();
        entities = view ? view->GetEntities().size() : 0;
        textures = LoadedSheets(view);
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["entities"] = static_cast<double>(entities);
    state.counters["textures"] = static_cast<double>(textures);
}
BENCHMARK(Load)->Unit(benchmark::kMillisecond);

void Decode(benchmark::State& state)
{
    for (auto _ : state) {
        for (const auto& file : viewPictures) {
            const std::vector<uint8_t> bytes = ReadBytes(file);
            SPicture picture;
            DecodePicture(bytes.data(), bytes.size(), file.string(), picture);
            benchmark::DoNotOptimize(picture.Data());
        }
    }
    state.counters["pictures"] = static_cast<double>(viewPictures.size());
}
BENCHMARK(Decode)->Unit(benchmark::kMillisecond);

// The picture files of a report's textures.
std::set<std::string> PictureNames(const SMemoryReport& report)
{
    std::set<std::string> names;
    for (const SMemoryReport::SPicture& p : report.pictures)
        names.insert(p.name.rfind("assets/", 0) == 0 ? p.name : "assets/" + p.name);
    return names;
}

// What one load of the view decodes: the pictures held after it that the
// fresh scene did not hold before (its sheets, its dynamic objects' pictures).
std::vector<std::filesystem::path> PicturesOfLoad()
{
    TFreshScene scene;
    const std::set<std::string> before = PictureNames(TakeMemoryReport());
    LoadView(*scene.quest, *scene.definition);
    std::vector<std::filesystem::path> files;
    for (const std::string& name : PictureNames(TakeMemoryReport()))
        if (!before.count(name))
            files.emplace_back(name);
    return files;
}

// The demo view with the most picture bytes.
std::string LargestView()
{
    TXmlNode root;
    LoadXmlNode(kQuestFile, root);
    std::string best;
    uintmax_t bestBytes = 0;
    for (const std::string& name : ViewNames(root))
        if (const uintmax_t bytes = SheetBytes(name); bytes > bestBytes) {
            best = name;
            bestBytes = bytes;
        }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string data = "data";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--data=", 0) == 0)
            data = arg.substr(7);
        else if (arg.rfind("--view=", 0) == 0)
            viewName = arg.substr(7);
    }
    if (!EnterDataFolder("bench_SceneLoad", data, kQuestFile))
        return 1;
    TRatioReporter reporter;
    if (!InitInterleaved(argc, argv, reporter, {"--data=", "--view="}))
        return 1;
    TRender::Create();
    RenderContext->CreateDevice(std::make_unique<THeadlessDevice>());
    InstallSceneModels();
    CreateAssetManager();
    if (viewName.empty())
        viewName = LargestView();
    DestroyAssetManager();
    viewPictures = PicturesOfLoad();
    uintmax_t pictureBytes = 0;
    for (const auto& file : viewPictures)
        pictureBytes += std::filesystem::file_size(file);
    std::printf("view %s: %zu sheets, %ju bytes of PNG; the load decodes %zu pictures, %ju bytes\n",
                viewName.c_str(), Sheets(viewName).size(), SheetBytes(viewName), viewPictures.size(),
                pictureBytes);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    reporter.GetOutputStream().flush();
    std::printf("\nCPU-time ratio, view load / picture decode:\n");
    const bool met = PrintVerdict(reporter.PrintRatio("load vs decode", "Load", "Decode"), kGoal);
    benchmark::Shutdown();
    TRender::Destroy();
    return met ? 0 : 2;
}
