// Loads a puzzle's saved block the way the game does: through the player's
// profile and the quest's own load, which takes the saved image in place of
// the quest file's element, honours the deleted mark, falls back on the quest
// file's element for a damaged image and chooses the view to start in. The
// quest "start" is a location "room" linking to the puzzle, whose definition
// and picture are the demo quest's (QM_SOURCE_DIR, else the source folder this
// harness was built from), so that a saved block meets the real puzzle.
//
// The input holds up to five blocks separated by lines "====":
//   1. the puzzle's view name (a demo puzzle's, or any other);
//   2. the player's block under that name: the XML text of the saved element
//      (its first top-level element's image, records of pieces that left and
//      all), or "#" and hex digits for raw bytes (the deleted mark "#30",
//      damaged images); no block stores nothing;
//   3. the player's finish record "eff_done_" + name; no block leaves it unset;
//   4. the player's "cur_view"; 5. the player's "cur_view_force".
// Three games are played over that profile, each ended (and so saved) before
// the next loads: the first plays the puzzle, the second skips it to its end,
// the third only loads. The rules that must hold whatever came in: the game
// starts in the location, never in the puzzle; a deleted puzzle is neither
// defined nor built, and stays deleted; a damaged block gives way to the
// quest file's element and does not outlive the save; a puzzle saved done is
// built done.
//
// Any Lua error ends the program by design, so the text of every SCRIPT of a
// block is replaced by one of the sound puzzle scripts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app/TAppParams.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "quest/CQuest.h"
#include "quest/ViewFactoryTable.h"
#include "tests/fuzz/FuzzReach.h"
#include "tests/fuzz/PuzzleFuzz.h"
#include "tests/fuzz/QuestFuzz.h"
#include "tests/fuzz/SettingsFuzz.h"
#include "views/CMiniGame.h"
#include "views/CView.h"

namespace {
THeadlessDevice* gDevice = nullptr;
TAppParams gParams;
const char* const kPlayer = "ann";
const char* const kLocation = "room";
// The demo quest's puzzle definitions, as XML text, by view name.
std::map<std::string, std::string> gDefinitions;

// Links every entry of a folder into another, but those named in except.
void LinkEntries(const std::filesystem::path& from, const std::filesystem::path& into,
                 const std::set<std::string>& except)
{
    std::filesystem::create_directories(into);
    for (const auto& entry : std::filesystem::directory_iterator(from))
        if (!except.count(entry.path().filename().string()))
            std::filesystem::create_symlink(entry.path(), into / entry.path().filename());
}

// The puzzle views of a quest file of the demo, as XML text.
void ReadDefinitions(const std::filesystem::path& file)
{
    XmlNode doc;
    if (!doc.LoadFile(file.string()))
        return;
    XmlNode* part = nullptr;
    while (doc.NextChild(&part)) {
        XmlNode* view = nullptr;
        while (part->NextChild(&view)) {
            const SViewMaker* row = FindViewMaker(view->GetName());
            if (row && (row->puzzle || row->pieces)) {
                const std::string text = view->PrintToString();
                // The printed copy is a document: its declaration, if any, goes.
                gDefinitions[view->GetAttribute("name")] = text.substr(text.find('<' + view->GetName()));
            }
        }
    }
}

// The working folder's assets are the demo's, but for the quest files of
// "quests/quest_start/", which each input writes.
void SetUpOnce()
{
    if (gDevice)
        return;
    gDevice = StartSettingsFuzz("puzzlesave");
    const char* source = std::getenv("QM_SOURCE_DIR");
    const std::filesystem::path data = std::filesystem::path(source ? source : QM_SOURCE_DIR_DEFAULT) / "data/assets";
    const std::filesystem::path assets = std::filesystem::current_path() / "assets";
    LinkEntries(data, assets, {"quests"});
    LinkEntries(data / "quests", assets / "quests", {"quest_start"});
    LinkEntries(data / "quests/quest_start", assets / "quests/quest_start", {"start.xml", "start2.xml", "loc.xml"});
    for (const char* file : {"start.xml", "start2.xml"})
        ReadDefinitions(data / "quests/quest_start" / file);
    WriteFuzzAsset("quests/quest_start/loc.xml", std::string("<LOC loc=\"") + kLocation + "\"/>");
    UseFuzzProfileFolder(std::filesystem::current_path());
    gParams.params["cmd"] = "";
    AppParams = &gParams;
    CreateProfileStore();
    ProfileStore()->AddUser(kPlayer);
    ProfileStore()->SetCurrentUser(kPlayer);
    KeepProfilesOffDisk();
}

// The quest file: the location linking to the puzzle, and the puzzle's
// definition when the demo has one of that name.
void WriteQuest(const std::string& puzzle)
{
    auto found = gDefinitions.find(puzzle);
    std::string text = std::string("<PART><VIEW name=\"") + kLocation + "\">";
    if (found != gDefinitions.end())
        text += "<LINKS><VIEW name=\"" + puzzle + "\"/></LINKS>";
    text += "</VIEW>";
    if (found != gDefinitions.end())
        text += found->second;
    WriteFuzzAsset("quests/quest_start/start.xml", text + "</PART>");
}

void TameScripts(XmlNode& doc) { UseSoundScripts(doc, puzzlefuzz::kScripts, 64); }

// The bytes of the puzzle's block. An image that reads whole goes through the
// same script replacement as XML text does; other bytes are kept as they are.
bool BlockBytes(const std::string& block, std::string& bytes)
{
    if (!SavedBlockBytes(block, bytes, TameScripts))
        return false;
    if (block[0] != '#' || !IsSoundXmlImage(bytes.data(), static_cast<uint32_t>(bytes.size())))
        return true;
    TXmlNode image;
    image.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    XmlNode text;
    text.FromBinary(image);
    TameScripts(text);
    TXmlNode tamed(image.GetName());
    text.ToBinary(tamed);
    const std::vector<uint8_t> again = tamed.GetImage();
    bytes.assign(again.begin(), again.end());
    return true;
}

// The player's block under the puzzle's name, null when there is none.
const SBinary* Block(const std::string& puzzle) { return ProfileStore()->FindBinary(puzzle, kPlayer); }

struct SGame {
    bool built = false;
    bool done = false;
};

// One game over the profile: loaded, the rules of the load checked, the
// puzzle played (skipped to its end when asked), and the game ended, which
// saves it.
SGame Play(const std::string& puzzle, bool skip, const SGame& before)
{
    const SBinary* block = Block(puzzle);
    const uint32_t size = block ? block->GetSize() : 0;
    const bool damaged = size >= 2 && !IsSoundXmlImage(block->GetData(), size);
    SGame game;
    auto quest = std::make_unique<CQuest>();
    quest->Load("start");
    // The start is the location, whatever view the profile names.
    if (!quest->GetCurrentView() || quest->GetCurrentView()->GetName() != kLocation)
        __builtin_trap();
    CView* view = puzzle == kLocation ? nullptr : quest->FindLoadedView(puzzle);
    if (size == 1 && (quest->FindViewDef(puzzle) || view))
        __builtin_trap();
    if (damaged && gDefinitions.count(puzzle) && !view)
        __builtin_trap();
    if (view) {
        game.built = true;
        if (before.done && view->GetValue("is_done") != "true")
            __builtin_trap();
        FuzzReached(1 + view->GetEntities().size());
        puzzlefuzz::Exercise(*quest, *view, skip);
        game.done = view->GetValue("is_done") == "true";
    } else if (size == 1) {
        FuzzReached();
    }
    quest.reset();
    const SBinary* saved = Block(puzzle);
    if (size == 1 && (!saved || saved->GetSize() != 1))
        __builtin_trap();
    if (game.built && saved && saved->GetSize() >= 2 && !IsSoundXmlImage(saved->GetData(), saved->GetSize()))
        __builtin_trap();
    return game;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    if (TProfileSection* section = ProfileStore()->FindSection(kPlayer))
        section->Clear();
    const std::vector<std::string> blocks = SplitBlocks(std::string(reinterpret_cast<const char*>(data), size), 5);
    const std::string& puzzle = blocks[0];
    // The location's own block is not this harness's matter.
    if (puzzle == kLocation)
        return 0;
    WriteQuest(puzzle);
    std::string bytes;
    if (blocks.size() > 1 && BlockBytes(blocks[1], bytes))
        ProfileStore()->SetBinary(puzzle, bytes.data(), static_cast<uint32_t>(bytes.size()), kPlayer);
    if (blocks.size() > 2)
        ProfileStore()->SetString(CMiniGame::FinishKey(puzzle), blocks[2], kPlayer);
    if (blocks.size() > 3)
        ProfileStore()->SetString("cur_view", blocks[3], kPlayer);
    if (blocks.size() > 4)
        ProfileStore()->SetString("cur_view_force", blocks[4], kPlayer);
    const SGame first = Play(puzzle, false, SGame());
    const SGame second = Play(puzzle, true, first);
    Play(puzzle, false, second);
    EndFuzzInput(gDevice);
    return 0;
}
