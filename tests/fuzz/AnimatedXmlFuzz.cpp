// Feeds XML text as descriptions of views with animated entities and stage
// containers (a "LIFT" or a "VIEW" holding ANIM and STAGES elements) to the
// game scene's view factory, over a picture with floors and a small mesh
// door. Every animated entity then plays, loops, reverses, stops, finishes,
// carries an entity, shows and hides mesh objects, fades and takes snapshots;
// every stage container moves to stage numbers in and out of range; the views
// take the mouse, run their hints, are saved in the middle of all that, made
// again from their saves and saved once more: damaged descriptions must never
// crash. Scripts are replaced by sound ones (a Lua error ends the program by
// design).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "engine/render/TTexture.h"
#include "platform/headless/THeadlessDevice.h"
#include "quest/CQuest.h"
#include "scene/entities/CComplexAnimEntity.h"
#include "scene/entities/CStageContainer.h"
#include "tests/fuzz/DynRun.h"
#include "tests/fuzz/FuzzHeadless.h"
#include "tests/fuzz/FuzzReach.h"
#include "tests/fuzz/ViewFuzzSupport.h"
#include "tests/support/SheetFixtures.h"
#include "views/CLift.h"

namespace {
THeadlessDevice* gDevice = nullptr;
TLayeredImage* gPicture = nullptr;

const std::vector<const char*> kScripts = {
    "function Pick() return 'true' end",
    "function OnComplete(s) SetValue(myId, 'done', s) return 'true' end",
    "function Apply(id) return 'true' end function Pick() return 'false' end",
    "x = 1",
};

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void MakeData()
{
    const std::filesystem::path workDir = EnterFuzzWorkFolder("animated");
    const struct {
        const char* name;
        int x, y, w, h;
    } layers[] = {{"back", 0, 0, 48, 32},       {"floor1", 100, 100, 60, 60}, {"floor2", 100, 100, 60, 60},
                  {"floor3", 100, 100, 60, 60}, {"lower", 100, 100, 40, 40},  {"upper", 120, 100, 40, 40},
                  {"door", 300, 100, 20, 40}};
    std::vector<SSheetInput> inputs;
    for (const auto& l : layers)
        inputs.push_back(SheetPicture(l.name, l.w, l.h, [](int x, int) { return uint32_t(x % 2 ? 255 : 40) << 24; },
                                      l.x, l.y));
    WriteSheetFixture(workDir, "room", inputs);
    const std::string fade = R"(<ANIMATOR><MODEL type="sprite" id="entity"/><MODEL type="sprite" id="finish"/>)"
                             R"(<ANIMATION name="fade" active_func="second">)"
                             R"(<FUNC type="1d" name="first" handle="entity.trans"><POINT t="0" val="1"/>)"
                             R"(<POINT t="0.5" val="0"/></FUNC><FUNC type="1d" name="second" handle="finish.trans">)"
                             R"(<POINT t="0" val="0"/><POINT t="1" val="1"/></FUNC></ANIMATION></ANIMATOR>)";
    WriteText(workDir / "assets/effects/cross_fade.xml", fade);
    WriteText(workDir / "assets/effects/cross_fade_instant.xml", fade);
    dynfuzz::WriteDoor(workDir / "assets/door.dyn");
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

void Frames(CQuest& quest, CView& view, int count, float dt)
{
    for (int frame = 0; frame < count; ++frame) {
        quest.Update(dt);
        view.Update(dt);
        view.DrawView();
    }
}

// The animations an entity is played in, in order: a few names every entity
// is tried with, then its own states.
std::vector<std::string> PlayNames(CComplexAnimEntity& e)
{
    std::vector<std::string> names = {"", "A", "spin", "none"};
    for (const AnimStateDef& s : e.GetStates())
        names.push_back(s.name);
    return names;
}

// The rest of the operations of an animated entity, in an order a script could use.
void Finish(CComplexAnimEntity& e)
{
    e.ReverseAnimation(e.GetValue("animation"));
    e.StopLoop(false);
    e.SetObjectVisible("lid", "0");
    e.SetValue("draw", "true");
    e.ResetFade();
    e.SetFadeSpeed(2);
    TSafePointer<TTexture*> texture;
    TRect rect;
    TVec2 centre;
    e.RenderSnapshot(texture, rect, centre, "");
    e.CallScript("Apply", "key", "");
    e.FinishNow();
}

// Every animated entity plays and every stage container moves in rounds: each
// round gives every entity one step, then the whole view runs its frames once,
// so the harness's own work grows with the input, not with its square. Rounds
// past the first few move an entity with its own updates only.
constexpr size_t kViewRounds = 8;

void PlayAll(CQuest& quest, CView& view, const std::vector<TSafePointer<CBaseEntity*>>& entities)
{
    std::vector<std::pair<TSafePointer<CBaseEntity*>, std::vector<std::string>>> anims;
    for (const TSafePointer<CBaseEntity*>& e : entities)
        if (auto* anim = SafeCast<CComplexAnimEntity>(e.GetRaw()))
            anims.emplace_back(e, PlayNames(*anim));
    for (size_t round = 0;; ++round) {
        bool played = false;
        for (auto& [e, names] : anims) {
            auto* anim = SafeCast<CComplexAnimEntity>(e.GetRaw());
            if (!anim || round >= names.size())
                continue;
            anim->PlayAnimation(names[round]);
            anim->BeginAnimation();
            if (round >= kViewRounds)
                anim->Update(0.3f);
            played = true;
        }
        if (!played)
            break;
        if (round < kViewRounds)
            Frames(quest, view, 2, 0.3f);
    }
    for (auto& [e, names] : anims)
        if (auto* anim = SafeCast<CComplexAnimEntity>(e.GetRaw()))
            Finish(*anim);
    for (const char* n : {"0", "2", "9", "1", "-3", "x"}) {
        for (const TSafePointer<CBaseEntity*>& e : entities)
            if (auto* stages = SafeCast<CStageContainer>(e.GetRaw()))
                stages->MoveToStage(n);
        Frames(quest, view, 3, 0.7f);
        for (const TSafePointer<CBaseEntity*>& e : entities)
            if (auto* stages = SafeCast<CStageContainer>(e.GetRaw()))
                stages->FindActionStage();
    }
}

void Exercise(CQuest& quest, CView& view)
{
    view.OnOpen();
    std::vector<TSafePointer<CBaseEntity*>> entities;
    for (const auto& e : view.GetEntities())
        entities.emplace_back(e.get());
    PlayAll(quest, view, entities);
    for (const TPoint& p : MouseTargets(view, 12)) {
        view.OnMouseMove(p.x, p.y);
        view.OnMouseDown(p.x, p.y);
        view.OnMouseUp(p.x, p.y);
        view.Update(0.05f);
    }
    quest.probeMode = true;
    view.ShowPickHint(false);
    quest.probeMode = false;
}

void SaveAndRebuild(CQuest& quest, CView& view)
{
    TXmlNode saved(view.GetKind());
    view.Save(saved);
    saved.Flush();
    saved.RestartChildren();
    CView* again = quest.CreateView(saved);
    if (!again)
        return;
    Frames(quest, *again, 2, 0.5f);
    TXmlNode resaved(again->GetKind());
    again->Save(resaved);
    delete again;
}

void RunInput(const uint8_t* data, size_t size)
{
    TXmlNode root("file");
    if (!ReadViewFuzzXml(data, size, root, kScripts, 6))
        return;
    CQuest quest;
    std::vector<CView*> views;
    TXmlNode* child = nullptr;
    while (root.NextChild(&child) && views.size() < 3) {
        quest.AddAsset(child->GetAttribute("name"), gPicture);
        if (CView* view = quest.CreateView(*child))
            views.push_back(view);
    }
    FuzzReached(views.size());
    for (CView* view : views) {
        quest.SetCurrentView(view);
        Exercise(quest, *view);
        // Saved while something may still move.
        if (auto* lift = SafeCast<CLift>(view); lift && lift->GetStages())
            lift->GetStages()->MoveToStage("3");
        SaveAndRebuild(quest, *view);
        Frames(quest, *view, 2, 0.5f);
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
