// Feeds XML text as view descriptions to the game scene's view factory: the
// top elements become view definitions (links, flags, scripts, animators,
// tasks and entities of every tag the factory knows) and each is made over a
// picture whose layer names also ask for entities. The views then update,
// draw on a headless device, open, take hovers, presses, releases and right
// presses with and without a held item, run their hint probes, start their
// dizziness, close, and are saved, made again from their saves and saved
// once more: damaged descriptions must never crash.
//
// Any Lua error ends the program by design, so the text of every SCRIPT is
// replaced by one of a few sound scripts chosen by that text (keeping whether
// it named myId, which decides the prefix). The built-in script of the vine in
// the view "statuya" calls script functions that the interface does not offer
// yet, so that view name is changed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "platform/headless/THeadlessDevice.h"
#include "quest/CQuest.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "tests/fuzz/FuzzHeadless.h"
#include "tests/fuzz/FuzzReach.h"
#include "tests/fuzz/ViewFuzzSupport.h"
#include "tests/support/SheetFixtures.h"
#include "views/CView.h"

namespace {
THeadlessDevice* gDevice = nullptr;
TLayeredImage* gPicture = nullptr;

const std::vector<const char*> kScripts = {
    "function Pick() return 'true' end",
    "function Pick() PickObj(myId) return 'true' end function Apply(id) return 'false' end",
    "function Apply(id) if id == 'key' then SetValue(myId, 'open', 'true') return 'true' end return 'false' end",
    "function OnOpen() SetValue('cup', 'seen', 'yes') return 'true' end function OnClose() return 'false' end",
    "function Pick() PlaySound('pick') return RunGlobal('Nothing') end function OnPush() end -- CatchObj Collect",
    "function Pick() PushMessage(myId, 'x = 1') return Exist(myId) end",
    "function OnComplete(name) SetValue(myId, 'done', name) end",
    "x = 1",
    "",
};

// The picture every view of an input is made over: plain layers the seeds
// name, and layers whose names ask for entities of their own.
void MakeData()
{
    const std::filesystem::path workDir = EnterFuzzWorkFolder("view");
    const struct {
        const char* name;
        int x, y, w, h;
    } layers[] = {{"back", 0, 0, 48, 32},         {"lower", 100, 100, 40, 40},      {"upper", 120, 100, 40, 40},
                  {"hotspot", 300, 300, 20, 20},   {"@hog_kitchen_cup", 200, 200, 8, 8}, {"_@fog_mist", 0, 0, 30, 30},
                  {"_@bug_ant_1", 400, 10, 8, 8},  {"@tree_oak", 500, 0, 20, 40},    {"_@tree_oak", 505, 30, 4, 4},
                  {"_@butterfly_b", 0, 600, 30, 30}, {"_@butterfly_b1", 40, 600, 8, 8}, {"_@sky", 0, 0, 64, 8},
                  {"_@dust2_d", 0, 700, 10, 10},   {"@lightlamp_l*", 600, 600, 6, 6}};
    std::vector<SSheetInput> inputs;
    for (const auto& l : layers)
        inputs.push_back(SheetPicture(
            l.name, l.w, l.h,
            [w = l.w](int x, int y) { return uint32_t((y * w + x) % 2 ? 255 : (y * w + x) % 7) << 24 | 0x5A5A5Au; },
            l.x, l.y));
    WriteSheetFixture(workDir, "room", inputs);
}

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MakeData();
    gDevice = StartHeadlessEngine();
    gPicture = AssetManager()->GetLayers("room/");
}

void Frames(CQuest& quest, CView& view, int count)
{
    for (int frame = 0; frame < count; ++frame) {
        quest.Update(0.1f);
        view.Update(0.1f);
        view.DrawView();
        view.DrawOverlay();
    }
}

void Mouse(CView& view)
{
    for (const TPoint& p : MouseTargets(view, 20)) {
        view.OnMouseMove(p.x, p.y);
        view.OnMouseDown(p.x, p.y);
        view.OnMouseUp(p.x, p.y);
        view.Update(0.02f);
    }
}

void Probes(CQuest& quest, CView& view)
{
    quest.probeMode = true;
    view.HasPickable();
    view.HasApplyTarget("key");
    view.ShowPickHint(false);
    view.ShowApplyHint("key", false);
    view.ShowStarHint();
    quest.probeMode = false;
}

void Exercise(CQuest& quest, CView& view)
{
    view.OnOpen();
    Frames(quest, view, 6);
    Mouse(view);
    quest.TakeIntoHand(std::make_unique<CEntity>("key", &view, new CVisual()));
    Mouse(view);
    view.OnRightMouseDown(10, 10);
    (void)quest.ClearHand();
    Probes(quest, view);
    view.StartDizzy();
    Frames(quest, view, 2);
    view.OnClose();
}

// Saves the view, makes it again from the save through the factory (as the
// kind it saved itself as) and saves that.
void SaveAndRebuild(CQuest& quest, CView& view)
{
    TXmlNode saved(view.GetKind());
    view.Save(saved);
    saved.Flush();
    saved.RestartChildren();
    CView* again = quest.CreateView(saved);
    if (!again)
        return;
    Frames(quest, *again, 1);
    TXmlNode resaved(again->GetKind());
    again->Save(resaved);
}

void RunInput(const uint8_t* data, size_t size)
{
    TXmlNode root("file");
    if (!ReadViewFuzzXml(data, size, root, kScripts, 5))
        return;
    CQuest quest;
    std::vector<std::string> names;
    TXmlNode* child = nullptr;
    while (root.NextChild(&child) && names.size() < 4) {
        const std::string name = child->GetAttribute("name");
        quest.AddViewDef(name, *child);
        quest.AddAsset(name, gPicture);
        names.push_back(name);
    }
    for (const std::string& name : names) {
        TXmlNode* definition = quest.FindViewDef(name);
        CView* view = definition ? quest.CreateView(*definition) : nullptr;
        if (!view)
            continue;
        FuzzReached();
        quest.SetCurrentView(view);
        Exercise(quest, *view);
        SaveAndRebuild(quest, *view);
        quest.SetCurrentView(nullptr);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    RunInput(data, size);
    EndFuzzInput(gDevice);
    return 0;
}
