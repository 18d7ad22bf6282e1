// Feeds calls of the script interface to a game scene holding two views,
// entities with scripts, an animated door, a quest script and a profile
// store: the strings a script passes (ids, view names, numbers, layers,
// files) come from the input, as do the saved values of a deleted view. A
// value a call sets is read later by its reader: the door's "speed" at each
// of its plays, an entity's centre, a view's values at its frames. Every
// global must take any strings without crashing.
//
// One call per line: "Name<TAB>arg<TAB>arg...". A name that is no global
// picks one by its hash. Lines "!" switch probe mode, "~" runs a frame, and
// "#<key><TAB><hex digits>" stores those bytes under the key in the player's
// profile section ("<view>_values": a deleted view's saved values; a view's
// own name with one byte: the deleted mark); other characters among the
// digits are skipped.
// Any Lua error ends the program by design, so the Lua text of DelayAction is
// replaced by one of a few sound texts chosen by it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "quest/CQuest.h"
#include "quest/LuaMethodBinding.h"
#include "tests/fuzz/DynRun.h"
#include "tests/fuzz/FuzzHeadless.h"
#include "tests/fuzz/FuzzReach.h"
#include "tests/fuzz/QuestFuzz.h"
#include "tests/support/SheetFixtures.h"
#include "views/CView.h"

namespace {
THeadlessDevice* gDevice = nullptr;

const char* const kDelayTexts[] = {
    "SetValue('box', 'late', 'yes')",
    "DeleteObj('box') PutObj('box', 'room', 'spot')",
    "RunGlobal('Nested', 'a', 'b')",
    "",
};

const char* const kScene = R"(<VIEW name="room" type="base" active="false">
  <ENTITY id="box" defModel="box"><SCRIPT><![CDATA[function Pick() CatchObj(myId) return 'true' end
function OnPush() SetValue(myId, 'pushed', 'yes') end]]></SCRIPT></ENTITY>
  <ENTITY id="spot" defModel="spot" pick="false"/>
  <ENTITY id="plain"/>
  <ANIM id="door" script="assets/door.dyn" level="box"><STATE name="open"/><STATE name="spin" loop="true"/></ANIM>
  <SCRIPT><![CDATA[function OnOpen() return 'true' end function Ask(a, b) return RunGlobal('Nested', a, b) end]]></SCRIPT>
</VIEW>
<VIEW name="shelf" type="child"><ENTITY id="jar" defModel="box"/></VIEW>)";

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const std::filesystem::path workDir = EnterFuzzWorkFolder("globals");
    UseFuzzProfileFolder(workDir);
    WriteSheetFixture(workDir, "room",
                      {SheetPicture("box", 40, 30, [](int x, int) { return x % 2 ? 0xFF808080u : 0u; }, 100, 100),
                       SheetPicture("spot", 20, 20, [](int, int) { return 0xFF405060u; }, 300, 200)});
    dynfuzz::WriteDoor(workDir / "assets/door.dyn");
    gDevice = StartHeadlessEngine();
    CreateProfileStore();
    KeepProfilesOffDisk();
}

// The quest script, the two views and a picture for the scene.
void BuildScene(CQuest& quest)
{
    quest.SetScriptText("function Nested(a, b) SetValue('box', 'nested', (a or '') .. (b or '')) return 'true' end "
                        "function OnTutorStart() end");
    quest.AddAsset("room", AssetManager()->GetLayers("room/"));
    quest.AddAsset("shelf", AssetManager()->GetLayers("room/"));
    quest.AddAsset("icon", AssetManager()->GetLayers("room/"));
    TXmlNode root("file");
    ReadFuzzXml(reinterpret_cast<const uint8_t*>(kScene), std::char_traits<char>::length(kScene), root);
    TXmlNode* element = nullptr;
    while (root.NextChild(&element)) {
        quest.AddViewDef(element->GetAttribute("name"), *element);
        auto* view = new CView(*element, &quest);
        quest.AddLoadedView(view);
        quest.AddChild(view);
        if (!quest.GetCurrentView())
            quest.SetCurrentView(view);
    }
}

void Call(CQuest& quest, const std::vector<std::string>& parts)
{
    const SScriptGlobal* global = FindScriptGlobal(parts[0]);
    if (global)
        FuzzReached();
    else
        global = &ScriptGlobals()[std::hash<std::string>()(parts[0]) % ScriptGlobalCount()];
    std::string args[SScriptGlobal::kMaxArgs];
    for (size_t i = 1; i < parts.size() && i <= SScriptGlobal::kMaxArgs; ++i)
        args[i - 1] = parts[i];
    if (std::string(global->name) == "DelayAction")
        args[1] = kDelayTexts[std::hash<std::string>()(args[1]) % std::size(kDelayTexts)];
    global->call(quest, args);
}

void Frame(CQuest& quest)
{
    quest.Update(0.1f);
    for (CView* view : quest.GetLoadedViews())
        view->Update(0.1f);
    quest.DrawOverlay();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    EngineSrand(1);
    const std::string player = ProfileStore()->GetCurrentUser();
    {
        CQuest quest;
        BuildScene(quest);
        std::vector<std::string> stored;
        int calls = 0;
        for (const std::string& line : SplitText(std::string(reinterpret_cast<const char*>(data), size), '\n')) {
            if (line.empty())
                continue;
            if (line == "!") {
                quest.probeMode = !quest.probeMode;
            } else if (line == "~") {
                Frame(quest);
            } else if (line[0] == '#') {
                std::vector<std::string> parts = SplitText(line.substr(1), '\t');
                const std::string bytes = FromHex(parts.size() > 1 ? parts[1] : std::string(), true);
                ProfileStore()->SetBinary(parts[0], bytes.data(), static_cast<uint32_t>(bytes.size()), player);
                stored.push_back(parts[0]);
            } else if (++calls <= 256) {
                Call(quest, SplitText(line, '\t'));
            }
        }
        quest.probeMode = false;
        for (int i = 0; i < 3; ++i)
            Frame(quest);
        for (const std::string& key : stored)
            ProfileStore()->SetBinary(key, nullptr, 0, player);
    }
    EndFuzzInput(gDevice);
    return 0;
}
