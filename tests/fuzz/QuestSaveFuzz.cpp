// Loads saved progress from the input into a test quest: the input holds up
// to five blocks separated by lines "====": the player's "panel", "messages",
// "activates", "events" and the saved view "hall", each the XML text of its
// element (its first top-level element is stored as the block's image), or,
// when the block starts with "#", raw bytes as hex digits (the deleted mark,
// damaged images). The quest "start" (views "hall" with the item "key" and
// "attic", the icon sheet) is loaded over it, its progress saved and loaded
// once more. The rules: loading never crashes, a block it cannot read is
// skipped, and the progress saved from what was loaded loads again to the
// same inventory.
// Any Lua error ends the program by design, so the text of every message is
// replaced by one of a few harmless texts chosen by it, and SCRIPT elements
// are renamed (a saved entity's script would run).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/TAppParams.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "quest/CActivePanel.h"
#include "quest/CQuest.h"
#include "quest/CQuestPanel.h"
#include "tests/fuzz/FuzzReach.h"
#include "tests/fuzz/QuestFuzz.h"
#include "tests/fuzz/SettingsFuzz.h"
#include "tests/support/SheetFixtures.h"

namespace {
THeadlessDevice* gDevice = nullptr;
TAppParams gParams;

const char* const kKeys[] = {"panel", "messages", "activates", "events", "hall"};
const char* const kMessageTexts[] = {"SetValue('key', 'seen', 'yes')", "PushMessage('attic', 'a = 1')", ""};

const char* const kSlide = R"(<ANIMATOR><MODEL type="vector" id="pos" x="0" y="0"/>
  <ANIMATION name="go" active_func="move"><FUNC type="2d" name="move" handle="pos">
    <POINT t="0" x="0" y="130" k="0"/><POINT t="0.5" x="0" y="0"/></FUNC></ANIMATION>
  <ANIMATION name="back" active_func="move"><FUNC type="2d" name="move" handle="pos">
    <POINT t="0" x="0" y="0" k="0"/><POINT t="0.5" x="0" y="130"/></FUNC></ANIMATION></ANIMATOR>)";

void SetUpOnce()
{
    if (gDevice)
        return;
    gDevice = StartSettingsFuzz("questsave");
    const std::filesystem::path work = std::filesystem::current_path();
    UseFuzzProfileFolder(work);
    WriteFuzzAsset("effects/panel_move.xml", kSlide);
    WriteSheetFixture(work, "dialogs/panel", {SheetPicture("back", 640, 130, [](int, int) { return 0xFF303030u; })});
    WriteSheetFixture(work, "quests/quest_start/icons",
                      {SheetPicture("key", 40, 20, [](int, int) { return 0xFF808080u; }),
                       SheetPicture("ph", 20, 20, [](int, int) { return 0xFF404040u; }, 50, 0)});
    // The start view: without it the quest builds no view, and the inventory
    // and the saved view would never be read.
    WriteFuzzAsset("quests/quest_start/loc.xml", "<LOC loc=\"hall\"/>");
    WriteFuzzAsset("quests/quest_start/start.xml",
                   R"(<PART><VIEW name="hall"><ENTITY id="key" defModel="icon!key"/></VIEW><VIEW name="attic"/></PART>)");
    gParams.params["cmd"] = "";
    AppParams = &gParams;
    CreateProfileStore();
    ProfileStore()->AddUser("ann");
    ProfileStore()->SetCurrentUser("ann");
    KeepProfilesOffDisk();
}

// Scripts are switched off below every element, and every message's text
// becomes a harmless one: the game ends on a Lua error.
void Tame(XmlNode& node, int depth)
{
    XmlNode* child = nullptr;
    while (depth < 64 && node.NextChild(&child)) {
        if (child->GetName() == "SCRIPT")
            child->SetName("SCRIPT_OFF");
        if (child->GetName() == "MSG") {
            const std::string content = child->GetAttribute("content");
            child->SetAttribute("content", kMessageTexts[content.size() % std::size(kMessageTexts)]);
        }
        Tame(*child, depth + 1);
    }
}

void TameMessages(XmlNode& doc) { Tame(doc, 0); }

void StoreBlock(const std::string& key, const std::string& block)
{
    std::string bytes;
    if (SavedBlockBytes(block, bytes, TameMessages))
        ProfileStore()->SetBinary(key, bytes.data(), static_cast<uint32_t>(bytes.size()), "ann");
}

std::vector<std::string> LoadedItems()
{
    auto quest = std::make_unique<CQuest>();
    quest->Load("start");
    std::vector<std::string> items;
    if (CQuestPanel* panel = quest->GetInventoryPanel())
        panel->GetStrip()->GetItemNames(items);
    quest->Update(0.02f);
    // The destructor keeps the progress (in memory: "nosave.txt").
    return items;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    TProfileSection* section = ProfileStore()->FindSection("ann");
    if (section)
        section->Clear();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> blocks = SplitBlocks(text, std::size(kKeys));
    for (size_t i = 0; i < blocks.size(); ++i)
        StoreBlock(kKeys[i], blocks[i]);
    const std::vector<std::string> first = LoadedItems();
    FuzzReached(first.size());
    // Saved by the first scene as it went: the same inventory again.
    if (LoadedItems() != first)
        __builtin_trap();
    EndFuzzInput(gDevice);
    return 0;
}
