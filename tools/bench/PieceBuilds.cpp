// Building views and dialogs of many pieces, and moving the mouse over many
// pieces: the time must grow with the number of pieces, not with its square.
// Three builds, each of 300 and of 3,000 pieces over one picture whose layers
// all lie on a single sheet:
//   Cogwheels: a cogwheel puzzle of that many wheels, made by the game
//     scene's view factory (every wheel an entity placed in the view's list);
//   Hog: a hidden-object view of that many items, every item's sprite
//     pointing weakly at the one shared sheet;
//   Dialog: a dialog of that many layers, each a model with three link models
//     found by name as the layers are tied together.
// Four more over the same pictures, each timing the build and what follows it:
//   BathMoves: a bath-pipe puzzle of that many pipe pieces, then 50 mouse
//     moves over pieces spread over it (every move offers every piece the hover);
//   Lift: a lift view of that many floors, each holding an entity and the floor
//     the cabin stands at that many more, then saved as the game scene saves it
//     (the cabin's floor leaves the view and comes back);
//   CogwheelPlay: the cogwheel puzzle of Cogwheels, started, then 50 mouse
//     moves, a press and a release on wheels, and saved;
//   AnimScripts: a view holding one ANIM entity with that many SCRIPT children
//     (the last one is its script).
// The picture is loaded before the clock starts; only the build (and what
// follows it) is timed, and the view or dialog is taken down with the clock
// stopped. And one move:
//   PedestalMove: one mouse move over a started pedestal puzzle of 100 and of
//     1,000 gems, none on its place, at a point over none of them, so that
//     every gem is offered the hover (the view is built before the clock starts).
//     Between two moves of a player the game updates and draws a frame, which
//     leaves little of the puzzle in the processor's caches: each move is
//     timed alone by the clock, after a walk over more memory than the caches
//     hold, so that the few gems do not gain by fitting in them and the many
//     lose by not fitting.
// The summary gives the ratio of each build's 3,000 pieces to its 300 and of
// the move's 1,000 gems to its 100: about 10x when linear, about 100x when the
// time grows with the square. Goal: at most 12x for each; the exit code is 2
// when one is missed.
//   bench_PieceBuilds [--data=DIR] [benchmark options]
// DIR holds assets/ (default "data": run it from the source tree's root). The
// generated pictures, each with a copy of the sheet of the demo's cogwheel
// puzzle, go to a scratch folder of the run's own (removed at its end) that
// links the rest of DIR/assets/.
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/render/TRender.h"
#include "minigames/CMiniPedestalView.h"
#include "quest/CQuest.h"
#include "scene/SceneModels.h"
#include "tools/bench/BenchEngine.h"
#include "tools/bench/BenchRatio.h"
#include "ui/dialogs/TDialog.h"
#include "views/CMiniGame.h"
#include "views/CView.h"

namespace {

constexpr const char* kSheet = "assets/quests/quest_start/cogwheels/sheet0.png";
constexpr int kFew = 300, kMany = 3000;
constexpr int kFewGems = 100, kManyGems = 1000;
// The rows built of kFew and of kMany pieces.
constexpr const char* kBuildRows[] = {"Cogwheels", "Hog", "Dialog", "BathMoves", "Lift", "CogwheelPlay", "AnimScripts"};
constexpr double kGoal = 12;
// The moves timed per repetition, and the memory walked before each.
constexpr int kMoves = 300;
constexpr size_t kSweepBytes = size_t(16) << 20;

std::string Folder(int pieces) { return "pieces" + std::to_string(pieces) + "/"; }

std::string PedestalFile(int gems) { return "pedestal" + std::to_string(gems) + ".xml"; }

// A started pedestal puzzle of that many gems on the layers "p0".. (the
// picture must have as many), each gem linked to its two ring neighbours.
void WritePedestal(const std::filesystem::path& folder, int gems)
{
    std::ofstream ring(folder / PedestalFile(gems));
    ring << "<MINIPEDESTALVIEW name=\"pieces\" type=\"child\" back=\"back\" is_init=\"true\">\n";
    for (int i = 0; i < gems; ++i)
        ring << "  <GEM id=\"p" << i << "\" mDefAngle=\"0\" p1=\"p" << (i + gems - 1) % gems << "\" p2=\"p"
             << (i + 1) % gems << "\"/>\n";
    ring << "</MINIPEDESTALVIEW>\n";
}

// Beside the picture of that many pieces: "bath.xml" (a pipe piece on each
// layer "p0".., each open towards its two neighbours), "lift.xml" (a floor on
// each such layer holding an entity "f0".., the first floor also the entities
// "e0".. on those layers) and "anim.xml" (an ANIM of that many SCRIPT children).
void WritePlayDefinitions(const std::filesystem::path& folder, int pieces)
{
    std::ofstream bath(folder / "bath.xml"), lift(folder / "lift.xml"), anim(folder / "anim.xml");
    bath << "<MINIBATHVIEW name=\"pieces\" type=\"child\" back=\"back\">\n";
    lift << "<LIFT name=\"pieces\" type=\"base\" back=\"back\">\n"
            " <STAGES id=\"stages\" defModel=\"back\" cur_stage=\"1\">\n";
    anim << "<VIEW name=\"pieces\" type=\"child\" back=\"back\">\n <ANIM id=\"a\">\n";
    for (int i = 0; i < pieces; ++i) {
        bath << "  <ROTATOR id=\"p" << i << "\" type=\"" << 1 + i % 2 << "\" s0=\"1\" s1=\"1\" s2=\"0\" slot0rot=\"p"
             << (i + 1) % pieces << "\" slot1rot=\"p" << (i + pieces - 1) % pieces << "\"/>\n";
        lift << "  <STAGE id=\"" << i + 1 << "\" back=\"p" << i << "\"><ENTITY id=\"f" << i << "\" defModel=\"p" << i
             << "\"/>";
        for (int j = 0; i == 0 && j < pieces; ++j)
            lift << "<ENTITY id=\"e" << j << "\" defModel=\"p" << j << "\"/>";
        lift << "</STAGE>\n";
        anim << "  <SCRIPT content=\"function Pick() return 'p" << i << "' end\"/>\n";
    }
    bath << "</MINIBATHVIEW>\n";
    lift << " </STAGES>\n</LIFT>\n";
    anim << " </ANIM>\n</VIEW>\n";
}

// assets/piecesN/: one 1024 x 1024 sheet, the region "back" and N regions
// "p0".. on the same small square of it; the layer "back" first (the
// dialog's frame), then one layer a piece on a grid. Beside them the view
// definitions "cogwheels.xml" and "hog.xml" with one element a piece.
void WritePictureFolder(const std::filesystem::path& root, const std::filesystem::path& sheet, int pieces)
{
    const std::filesystem::path folder = root / "assets" / Folder(pieces);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(sheet, folder / "sheet0.png", std::filesystem::copy_options::overwrite_existing);
    std::ofstream batch(folder / "batch.xml"), layers(folder / "layers.xml");
    std::ofstream wheels(folder / "cogwheels.xml"), hog(folder / "hog.xml");
    batch << "<BATCH name=\"sheet0\" w=\"1024\" h=\"1024\">\n"
             "  <ITEM id=\"back\" left=\"0\" top=\"0\" right=\"1024\" bottom=\"768\"/>\n";
    layers << "<LAYER tex=\"back\" x=\"0\" y=\"0\" w=\"1280\" h=\"768\"/>\n";
    wheels << "<MINICOGWHEEL name=\"pieces\" type=\"child\" back=\"back\">\n";
    hog << "<HOG name=\"pieces\" type=\"base\" back=\"back\">\n";
    for (int i = 0; i < pieces; ++i) {
        const std::string id = 'p' + std::to_string(i);
        batch << "  <ITEM id=\"" << id << "\" left=\"0\" top=\"0\" right=\"16\" bottom=\"12\"/>\n";
        layers << "<LAYER tex=\"" << id << "\" x=\"" << (i % 64) * 20 << "\" y=\"" << (i / 64) * 16
               << "\" w=\"16\" h=\"12\"/>\n";
        wheels << "  <WHEEL id=\"" << id << "\" star_type=\"x\" r=\"8\"/>\n";
        hog << "  <HOG id=\"" << id << "\" hog=\"all\" effect=\"hide\" defModel=\"" << id << "\"/>\n";
    }
    batch << "</BATCH>\n";
    wheels << "</MINICOGWHEEL>\n";
    hog << "</HOG>\n";
    WritePlayDefinitions(folder, pieces);
    for (int gems : {kFewGems, kManyGems})
        if (gems <= pieces)
            WritePedestal(folder, gems);
}

// A fresh engine for one build: an empty asset manager with the picture of
// that many pieces loaded, a new game scene that knows it as the picture of
// the view "pieces", and the view definition read.
struct TFreshScene {
    TFreshScene(int pieces, const char* definition)
    {
        CreateAssetManager();
        picture = AssetManager()->GetLayers(Folder(pieces));
        quest = std::make_unique<CQuest>();
        quest->AddAsset("pieces", picture);
        if (definition) {
            LoadXmlNode(Folder(pieces) + definition, file);
            file.RestartChildren();
            file.NextChild(&element);
        }
    }
    ~TFreshScene()
    {
        quest.reset();
        DestroyAssetManager();
    }
    TLayeredImage* picture = nullptr;
    std::unique_ptr<CQuest> quest;
    TXmlNode file;
    TXmlNode* element = nullptr;
};

// What a row does with the view it built, timed with the build.
using TPlay = void (*)(CView&);

// The middles of the pieces' layers (on their grid), spread over that many pieces.
std::vector<TPoint> OverPieces(int pieces, int points)
{
    std::vector<TPoint> out;
    for (int k = 0; k < points; ++k) {
        const int i = k * pieces / points;
        out.emplace_back((i % 64) * 20 + 8, (i / 64) * 16 + 6);
    }
    return out;
}

constexpr int kPlayMoves = 50;

void MoveOverPieces(CView& view)
{
    const int pieces = static_cast<int>(view.GetEntities().size());
    for (const TPoint& p : OverPieces(pieces, kPlayMoves))
        view.OnMouseMove(p.x, p.y);
}

// As the game scene saves a view it leaves.
void SaveView(CView& view)
{
    TXmlNode saved(view.GetKind());
    view.Save(saved);
    saved.Flush();
}

void PlayCogwheels(CView& view)
{
    if (auto* game = SafeCast<CMiniGame>(&view))
        game->Init();
    MoveOverPieces(view);
    const TPoint wheel = OverPieces(static_cast<int>(view.GetEntities().size()), 2)[1];
    view.OnMouseDown(wheel.x, wheel.y);
    view.OnMouseUp(wheel.x, wheel.y);
    SaveView(view);
}

void BuildView(benchmark::State& state, int pieces, const char* definition, TPlay play)
{
    size_t entities = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<TFreshScene>(pieces, definition);
        state.ResumeTiming();
        CView* view = scene->element ? scene->quest->CreateView(*scene->element) : nullptr;
        if (view && play)
            play(*view);
        benchmark::DoNotOptimize(view);
        state.PauseTiming();
        entities = view ? view->GetEntities().size() : 0;
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["entities"] = static_cast<double>(entities);
}

void BuildDialog(benchmark::State& state, int pieces)
{
    int models = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<TFreshScene>(pieces, nullptr);
        state.ResumeTiming();
        auto dialog = std::make_unique<TDialog>(Folder(pieces));
        benchmark::DoNotOptimize(dialog.get());
        state.PauseTiming();
        models = dialog->animator.GetModelCount();
        dialog.reset();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["models"] = models;
}

// Reads every cache line of a buffer larger than the processor's caches.
void SweepCaches()
{
    static std::vector<uint64_t> memory(kSweepBytes / sizeof(uint64_t), 1);
    uint64_t sum = 0;
    for (size_t i = 0; i < memory.size(); i += 64 / sizeof(uint64_t))
        sum += memory[i];
    benchmark::DoNotOptimize(sum);
}

// The view of the move: built once, with every gem turned off its place
// (none glows as right, so every one tests the point).
void MoveOverGems(benchmark::State& state, int gems)
{
    TFreshScene scene(kMany, PedestalFile(gems).c_str());
    auto* view = scene.element ? SafeCast<CMiniPedestalView>(scene.quest->CreateView(*scene.element)) : nullptr;
    if (!view) {
        state.SkipWithError("no pedestal view");
        return;
    }
    for (const auto& [id, gem] : view->GetGems())
        if (CPedestalGemEntity* piece = gem.GetRaw()) {
            piece->SetAngle(piece->GetDefAngle() + 1);
            piece->CheckRight();
        }
    // Far outside the picture: no gem, however turned, lies under it.
    constexpr int kNowhere = -5000;
    for (auto _ : state) {
        SweepCaches();
        const auto from = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(view->OnMouseMove(kNowhere, kNowhere));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
    }
    state.counters["gems"] = static_cast<double>(view->GetGems().size());
}

void Register(const std::string& name, int pieces)
{
    const std::string full = name + "/" + std::to_string(pieces);
    benchmark::internal::Benchmark* b = nullptr;
    const TPlay none = nullptr;
    if (name == "Cogwheels")
        b = benchmark::RegisterBenchmark(full.c_str(), BuildView, pieces, "cogwheels.xml", none);
    else if (name == "Hog")
        b = benchmark::RegisterBenchmark(full.c_str(), BuildView, pieces, "hog.xml", none);
    else if (name == "BathMoves")
        b = benchmark::RegisterBenchmark(full.c_str(), BuildView, pieces, "bath.xml", &MoveOverPieces);
    else if (name == "Lift")
        b = benchmark::RegisterBenchmark(full.c_str(), BuildView, pieces, "lift.xml", &SaveView);
    else if (name == "CogwheelPlay")
        b = benchmark::RegisterBenchmark(full.c_str(), BuildView, pieces, "cogwheels.xml", &PlayCogwheels);
    else if (name == "AnimScripts")
        b = benchmark::RegisterBenchmark(full.c_str(), BuildView, pieces, "anim.xml", none);
    else if (name == "PedestalMove")
        b = benchmark::RegisterBenchmark(full.c_str(), MoveOverGems, pieces)->UseManualTime()->Iterations(kMoves);
    else
        b = benchmark::RegisterBenchmark(full.c_str(), BuildDialog, pieces);
    b->Unit(name == "PedestalMove" ? benchmark::kMicrosecond : benchmark::kMillisecond);
}

// The ratio of the two cases of a name and its verdict; true when the goal is met.
bool Judge(const TRatioReporter& reporter, const std::string& name, int many, int few)
{
    const std::string label = name + " " + std::to_string(many) + " vs " + std::to_string(few);
    const double ratio = reporter.PrintRatio(label.c_str(), name + "/" + std::to_string(many),
                                             name + "/" + std::to_string(few));
    return PrintVerdict(ratio, kGoal);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string data = "data";
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--data=", 0) == 0)
            data = std::string(argv[i]).substr(7);
    if (!EnterDataFolder("bench_PieceBuilds", data, kSheet + 7))
        return 1;
    // Read before the scratch folder is made: an option that ends the program leaves none behind.
    TRatioReporter reporter;
    if (!InitInterleaved(argc, argv, reporter, {"--data="}))
        return 1;
    const std::filesystem::path sheet = std::filesystem::absolute(kSheet);
    // A folder of this run's own: two runs at once never write into each other's.
    std::string scratchName = (std::filesystem::temp_directory_path() / "qm_bench_PieceBuilds.XXXXXX").string();
    if (!mkdtemp(scratchName.data())) {
        std::fprintf(stderr, "bench_PieceBuilds: no scratch folder %s: %s\n", scratchName.c_str(), std::strerror(errno));
        return 1;
    }
    const std::filesystem::path scratch = scratchName;
    for (int pieces : {kFew, kMany})
        WritePictureFolder(scratch, sheet, pieces);
    // The rest of the game's assets beside them: a game scene loads its panels and dialogs.
    for (const auto& entry : std::filesystem::directory_iterator("assets"))
        std::filesystem::create_symlink(std::filesystem::absolute(entry.path()),
                                        scratch / "assets" / entry.path().filename());
    std::filesystem::current_path(scratch);

    TRender::Create();
    RenderContext->CreateDevice(std::make_unique<THeadlessDevice>());
    InstallSceneModels();
    for (const char* name : kBuildRows)
        for (int pieces : {kFew, kMany})
            Register(name, pieces);
    for (int gems : {kFewGems, kManyGems})
        Register("PedestalMove", gems);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    reporter.GetOutputStream().flush();
    std::printf("\nTime ratio, many pieces / few (builds: processor time; the move: its own clock time; linear:"
                " about 10x; square: about 100x):\n");
    bool met = true;
    for (const char* name : kBuildRows)
        met = Judge(reporter, name, kMany, kFew) && met;
    met = Judge(reporter, "PedestalMove", kManyGems, kFewGems) && met;
    benchmark::Shutdown();
    TRender::Destroy();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(scratch);
    return met ? 0 : 2;
}
