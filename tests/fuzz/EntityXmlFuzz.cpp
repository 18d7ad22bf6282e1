// Feeds XML text as entity descriptions to a view's entity factory inside a
// game scene: visuals with their ATTR and ANIMATOR children, values, areas,
// pivots, levels and scripts. The entities are then updated, drawn on a
// headless device, hovered, clicked with and without a held item, shone and
// saved and read back: damaged descriptions must never crash.
//
// Any Lua error ends the program by design, so the text of every SCRIPT is
// replaced by one of a few sound scripts chosen by that text (keeping whether
// it named myId, which decides the prefix); the reader's handling of the
// element is what is fuzzed, not Lua.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "engine/render/TRender.h"
#include "engine/util/TRandom.h"
#include "platform/headless/THeadlessDevice.h"
#include "quest/CQuest.h"
#include "scene/SceneModels.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "tests/fuzz/FuzzHeadless.h"
#include "tests/fuzz/FuzzReach.h"
#include "tests/fuzz/ViewFuzzSupport.h"
#include "tests/support/SheetFixtures.h"
#include "views/CView.h"

namespace {
THeadlessDevice* gDevice = nullptr;

const std::vector<const char*> kScripts = {
    "function Pick() return 'true' end",
    "function Pick() SetValue(myId, 'picked', GetValue(myId, 'picked') .. 'x') return 'true' end",
    "function Apply(id) if id == 'key' then return 'true' end return 'false' end",
    "function OnComplete(name) SetValue(myId, 'done', name) end function Pick() PickObj(myId) return 'true' end",
    "function Pick() PlaySound('pick') return RunGlobal('Nothing') end -- CatchObj",
    "function Pick() end function Apply(id) return Exist(id) end",
    "x = 1",
    "",
};

// A picture folder "room" (its layers name the seeds' defModel and area
// values) and an animator file, in a working folder of its own.
void MakeData()
{
    const std::filesystem::path workDir = EnterFuzzWorkFolder("entity");
    std::filesystem::create_directories(workDir / "assets/anim");
    std::vector<SSheetInput> inputs;
    const struct {
        const char* name;
        int x, y, w, h;
    } layers[] = {{"lower", 100, 100, 40, 40}, {"upper", 120, 100, 40, 40}, {"hotspot", 300, 300, 20, 20},
                  {"shinedoor", 0, 0, 8, 8}, {"_place", 500, 500, 10, 10}};
    // Every other texel opaque, the rest of alpha 0 to 6: pixel and alpha tests both see hits and misses.
    for (const auto& l : layers)
        inputs.push_back(SheetPicture(
            l.name, l.w, l.h,
            [w = l.w](int x, int y) { return uint32_t((y * w + x) % 2 ? 255 : (y * w + x) % 7) << 24 | 0x5A5A5Au; },
            l.x, l.y));
    WriteSheetFixture(workDir, "room", inputs);
    std::FILE* f = std::fopen((workDir / "assets/anim/a.xml").c_str(), "w");
    if (f) {
        std::fputs("<ANIMATOR><MODEL type=\"sprite\" id=\"entity\"/><ANIMATION name=\"idle\" active_func=\"f\">"
                   "<FUNC type=\"1d\" name=\"f\" handle=\"entity.trans\"><POINT t=\"0\" val=\"1\"/>"
                   "<POINT t=\"0.3\" val=\"0\"/></FUNC></ANIMATION></ANIMATOR>",
                   f);
        std::fclose(f);
    }
}

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MakeData();
    gDevice = StartHeadlessEngine();
}

void Exercise(CQuest& quest, CView& view)
{
    for (int frame = 0; frame < 8; ++frame) {
        quest.Update(0.1f);
        view.Update(0.1f);
        view.DrawView();
        view.DrawOverlay();
    }
    for (const TPoint& p : MouseTargets(view, 24)) {
        view.OnMouseMove(p.x, p.y);
        view.OnMouseDown(p.x, p.y);
        view.OnMouseUp(p.x, p.y);
        view.Update(0.02f);
    }
    quest.TakeIntoHand(std::make_unique<CEntity>("key", nullptr, new CVisual()));
    for (const TPoint& p : MouseTargets(view, 24)) {
        view.OnMouseDown(p.x, p.y);
        view.Update(0.02f);
    }
    (void)quest.ClearHand();
    for (const auto& e : view.GetEntities())
        if (CEntity* entity = SafeCast<CEntity>(e.get())) {
            entity->ShowShine(true);
            entity->OnHover(0, 0, 110, 110);
            entity->ShowShine(false);
        }
}

// Saves every entity and makes it again from its saved element, as a saved game would.
void SaveAndReload(CView& view)
{
    std::vector<std::unique_ptr<TXmlNode>> saved;
    for (const auto& e : view.GetEntities()) {
        auto element = std::make_unique<TXmlNode>(e->GetKind().empty() ? std::string("ENTITY") : e->GetKind());
        e->Save(*element);
        element->Flush();
        saved.push_back(std::move(element));
    }
    for (auto& element : saved) {
        element->RestartChildren();
        view.CreateEntity(*element);
    }
    view.SortEntities();
    view.Update(0.1f);
    view.DrawView();
}

void RunInput(const uint8_t* data, size_t size)
{
    TXmlNode root("file");
    if (!ReadFuzzXml(data, size, root, [](XmlNode& doc) { UseSoundScripts(doc, kScripts, 4); }))
        return;

    CQuest quest;
    quest.AddAsset("room", AssetManager()->GetLayers("room/"));
    TXmlNode viewElement("VIEW");
    viewElement.AddAttribute("name", "room");
    viewElement.AddAttribute("type", "base");
    viewElement.Flush();
    auto* view = new CView(viewElement, &quest);
    quest.AddLoadedView(view);
    quest.SetCurrentView(view);
    quest.AddChild(view);
    TXmlNode* child = nullptr;
    int count = 0;
    // A description of a scene holds a handful of entities; thousands only slow the fuzzer down.
    while (root.NextChild(&child) && count++ < 64)
        view->CreateEntity(*child);
    FuzzReached(view->GetEntities().size());
    view->SortEntities();
    Exercise(quest, *view);
    SaveAndReload(*view);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    RunInput(data, size);
    EndFuzzInput(gDevice);
    return 0;
}
