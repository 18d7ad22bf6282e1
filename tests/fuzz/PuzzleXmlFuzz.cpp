// Feeds XML text as puzzle view definitions to the game scene's view factory:
// every top element whose name is one of the twenty-eight puzzle kinds or the
// brick view's is made into its puzzle view over the demo quest's picture of
// that view name (data/assets/quests/quest_start/<name>/, so that the seeds
// taken from a puzzle's fragment reach its real layers; another name gets an
// empty picture). Each puzzle is built four times, each build from the save
// of the one before, with the player's finish record in the profile store set
// before each build: by the input's top elements FINISH (attribute "value",
// one per build in order; "skip" = "true" skips that build), else "" (plain
// play), an odd value (with the skip), "true" and "won". Each build is started
// and opened, takes hovers, presses, drags and releases over its entities and
// the corners, updates, when skipped is finished through its burst and
// fast-forwards its ending, closes and is saved; records of pieces that left
// are added to the save (ids alone, copies, copies of pieces made in code,
// records holding another piece and records inside records): damaged
// definitions and saves must never crash, hang or loop without end. The two
// puzzles that are views of their own kind (the clock and the vault) are
// started through their "is_init" value, as the quest's scripts start them,
// and have no skip.
//
// Any Lua error ends the program by design, so the text of every SCRIPT is
// replaced by one of a few sound puzzle scripts chosen by that text. The data
// folder comes from QM_SOURCE_DIR (set by the tests' environment), else the
// source folder this harness was built from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "platform/headless/THeadlessDevice.h"
#include "quest/CQuest.h"
#include "quest/ViewFactoryTable.h"
#include "tests/fuzz/FuzzHeadless.h"
#include "tests/fuzz/FuzzReach.h"
#include "tests/fuzz/PuzzleFuzz.h"
#include "tests/fuzz/QuestFuzz.h"
#include "tests/fuzz/ViewFuzzSupport.h"
#include "views/CMiniGame.h"

namespace {
THeadlessDevice* gDevice = nullptr;

// The finish record before each build, and whether that build is skipped.
struct SBuild {
    std::string finish;
    bool skip = false;
};
const SBuild kBuilds[] = {{"", false}, {"yes", true}, {"true", false}, {"won", false}};
constexpr int kBuildCount = 4;

// The work folder sees the demo data's assets (a link, removed at exit with the folder).
void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const char* source = std::getenv("QM_SOURCE_DIR");
    const std::filesystem::path data = std::filesystem::path(source ? source : QM_SOURCE_DIR_DEFAULT) / "data" / "assets";
    const std::filesystem::path workDir = EnterFuzzWorkFolder("puzzle");
    std::filesystem::remove(workDir / "assets");
    std::filesystem::create_directory_symlink(data, workDir / "assets");
    gDevice = StartHeadlessEngine();
    UseFuzzProfileFolder(workDir);
    CreateProfileStore();
    KeepProfilesOffDisk();
    ProfileStore()->SetCurrentUser("fuzz");
}

// Only plain names reach the file system: anything else gets no picture.
bool PlainName(const std::string& name)
{
    if (name.empty() || name.size() > 40)
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// A copy of an element under another id.
void CopyWithId(TXmlNode& from, TXmlNode& into, const std::string& id)
{
    std::string key, value;
    from.ResetAttributes();
    while (from.NextAttribute(key, value))
        if (key != "id")
            into.AddAttribute(key, value);
    into.AddAttribute("id", id);
    TXmlNode* child = nullptr;
    from.RestartChildren();
    while (from.NextChild(&child))
        if (TXmlNode* copy = into.AddChild(child->GetName()))
            CopyElementInto(*child, *copy);
    into.Flush();
}

// One record of a piece that left, holding a copy of piece under the id
// held (none without a piece), inside a record of the same id when nested.
void AddRecord(TXmlNode& records, const std::string& id, TXmlNode* piece, const std::string& held, bool nested)
{
    TXmlNode* record = records.AddChild("LEFT");
    if (!record)
        return;
    record->AddAttribute("id", id);
    TXmlNode* inner = nested ? record->AddChild("LEFT") : record;
    if (inner && nested)
        inner->AddAttribute("id", id);
    if (TXmlNode* copy = inner && piece ? inner->AddChild(piece->GetName()) : nullptr)
        CopyWithId(*piece, *copy, held);
    if (inner && nested)
        inner->Flush();
    record->Flush();
}

// Records of pieces that left, as a hand may edit a save, added to it: an id
// alone, one naming nothing, copies of a piece's element, a copy under the id
// of a piece made in code, a record holding another piece, a nested record.
void AddLeftRecords(TXmlNode& saved, CView& view, int build)
{
    std::vector<std::string> ids;
    for (const auto& entity : view.GetEntities())
        if (!entity->GetId().empty())
            ids.push_back(entity->GetId());
    if (ids.empty())
        return;
    // The save's children that made a piece (a child stands only until the next is read).
    std::vector<std::string> elementIds;
    TXmlNode* child = nullptr;
    saved.RestartChildren();
    while (saved.NextChild(&child))
        if (!child->IsName("LEFT") && !child->GetAttribute("id").empty())
            elementIds.push_back(child->GetAttribute("id"));
    const auto pick = [&ids, build](size_t i) { return ids[(static_cast<size_t>(build) * 5 + i) % ids.size()]; };
    TXmlNode records("records");
    AddRecord(records, pick(0), nullptr, "", false);
    AddRecord(records, "fuzz_nobody", nullptr, "", false);
    TXmlNode* piece = nullptr;
    size_t seen = 0;
    saved.RestartChildren();
    while (!elementIds.empty() && saved.NextChild(&piece))
        if (!piece->IsName("LEFT") && !piece->GetAttribute("id").empty() &&
            seen++ == static_cast<size_t>(build) % elementIds.size())
            break;
    if (piece && seen > 0) {
        const std::string id = piece->GetAttribute("id");
        for (int copy = 0; copy < 3; ++copy)
            AddRecord(records, id, piece, id, false);
        // Looked up in a set: a search of the list for every piece would cost the square of the pieces.
        const std::set<std::string> fromElements(elementIds.begin(), elementIds.end());
        for (const std::string& made : ids)
            if (!fromElements.count(made)) {
                AddRecord(records, made, piece, made, false);
                break;
            }
        AddRecord(records, pick(1), piece, id, false);
        AddRecord(records, pick(2), piece, pick(2), true);
    }
    records.Flush();
    records.RestartChildren();
    while (records.NextChild(&child))
        if (TXmlNode* into = saved.AddChild("LEFT"))
            CopyElementInto(*child, *into);
    saved.Flush();
}

// The view closed and taken off the scene (a piece in the hand goes back
// first, or with its view), then deleted: the next build is the only view
// of its name.
void Close(CQuest& quest, CView* view)
{
    quest.PushFromHand();
    if (CBaseEntity* held = quest.GetHandItem(); held && held->GetOwner() == view)
        quest.ClearHand().reset();
    quest.SetCurrentView(nullptr);
    quest.RemoveChild(view);
    delete view;
}

// The builds of a definition, each from the save of the one before with
// records of pieces that left added, the finish record set before each.
void Builds(CQuest& quest, TXmlNode& definition, const std::vector<SBuild>& builds)
{
    const std::string name = definition.GetAttribute("name");
    TProfileStore* store = ProfileStore();
    std::unique_ptr<TXmlNode> save;
    TXmlNode* element = &definition;
    for (int build = 0; build < kBuildCount; ++build) {
        store->SetString(CMiniGame::FinishKey(name), builds[build].finish, store->GetCurrentUser());
        element->RestartChildren();
        CView* view = quest.CreateView(*element);
        if (!view)
            return;
        FuzzReached();
        quest.SetCurrentView(view);
        puzzlefuzz::Exercise(quest, *view, builds[build].skip);
        auto saved = std::make_unique<TXmlNode>(view->GetKind());
        view->Save(*saved);
        saved->Flush();
        AddLeftRecords(*saved, *view, build);
        Close(quest, view);
        save = std::move(saved);
        element = save.get();
    }
}

// The builds the input's FINISH elements give, the rest as kBuilds.
std::vector<SBuild> ReadBuilds(TXmlNode& root)
{
    std::vector<SBuild> builds(std::begin(kBuilds), std::end(kBuilds));
    size_t given = 0;
    TXmlNode* child = nullptr;
    root.RestartChildren();
    while (root.NextChild(&child) && given < builds.size())
        if (child->IsName("FINISH"))
            builds[given++] = {child->GetAttribute("value"), child->GetAttribute("skip") == "true"};
    root.RestartChildren();
    return builds;
}

void RunInput(const uint8_t* data, size_t size)
{
    TXmlNode root("file");
    if (!ReadViewFuzzXml(data, size, root, puzzlefuzz::kScripts, 5))
        return;
    const std::vector<SBuild> builds = ReadBuilds(root);
    CQuest quest;
    std::vector<std::string> names;
    TXmlNode* child = nullptr;
    while (root.NextChild(&child) && names.size() < 3) {
        const SViewMaker* row = FindViewMaker(child->GetName());
        const std::string name = child->GetAttribute("name");
        if (!row || !row->pieces || quest.FindViewDef(name))
            continue;
        quest.AddViewDef(name, *child);
        quest.AddAsset(name, AssetManager()->GetLayers(PlainName(name) ? "quests/quest_start/" + name + "/" : "none/"));
        names.push_back(name);
    }
    for (const std::string& name : names)
        if (TXmlNode* definition = quest.FindViewDef(name))
            Builds(quest, *definition, builds);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    RunInput(data, size);
    EndFuzzInput(gDevice);
    return 0;
}
