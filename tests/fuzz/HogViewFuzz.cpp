// Feeds XML text as hidden-object scene descriptions: each top element is made
// a HOG view (its TASKS of GROUP, HEAP and TEXT tasks, its HOG items and other
// entities) over a picture of three item layers, in a game scene. Every task
// the description names is started in turn on the scene's hidden-object panel; the scene is clicked
// all over, items fold, fly and are counted by the panel's tasks (TEXT tasks judge them with
// OnCheck), F11 and misses come in the expert mode of the developer player;
// then the view is saved, made again from its save and saved once more.
// Damaged descriptions must never crash.
//
// Any Lua error ends the program by design, so every SCRIPT is replaced by
// one of a few sound scripts (ViewFuzzSupport.h).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/window/TInputEvent.h"
#include "platform/headless/THeadlessDevice.h"
#include "quest/CHogContent.h"
#include "quest/CQuest.h"
#include "scene/entities/CEntity.h"
#include "tests/fuzz/FuzzHeadless.h"
#include "tests/fuzz/FuzzReach.h"
#include "tests/fuzz/ViewFuzzSupport.h"
#include "tests/support/SheetFixtures.h"
#include "views/CHogView.h"

namespace {
THeadlessDevice* gDevice = nullptr;
TLayeredImage* gPicture = nullptr;

const std::vector<const char*> kScripts = {
    "function Pick() SetAnimation(myId,'done') SetValue(myId,'go','true') return 'true' end",
    "function Apply(id) Collect(myId) return 'true' end",
    "function OnOpen() AddHogTask('t1') return 'true' end function OnHogComplete(t) AddHogTask('t2') return 'true' end",
    "function OnHogComplete(t) return GetCurHog() end",
    "function Pick() return 'false' end",
    "function OnCheck(id) if id == 'cup' then return 'red' end return 'true' end",
    "",
};

void Write(const std::filesystem::path& path, const char* text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

void MakeData()
{
    const std::filesystem::path workDir = EnterFuzzWorkFolder("hogview");
    const struct {
        const char* name;
        int x, y, w, h;
    } layers[] = {{"back", 0, 0, 48, 32}, {"cup", 100, 100, 40, 40}, {"key", 160, 100, 40, 40},
                  {"@hog_t1_bell", 300, 300, 20, 20}};
    std::vector<SSheetInput> inputs;
    for (const auto& l : layers)
        inputs.push_back(SheetPicture(l.name, l.w, l.h, [](int, int) { return 0xFF5A5A5Au; }, l.x, l.y));
    WriteSheetFixture(workDir, "hog", inputs);
    Write(workDir / "assets/dot.png", "");
    Write(workDir / "assets/effects/hog.xml", R"(<ANIMATOR>
        <MODEL type="hog_sprite" id="entity" particle_texture="dot" emiter_script="effects/dust.xml"/>
        <MODEL type="sprite" id="part4"/><MODEL type="sprite" id="part5"/>
        <ANIMATION name="done" active_func="fold"><FUNC type="1d" name="fold" handle="entity.progress" linear="true">
          <POINT t="0" val="0"/><POINT t="0.3" val="1"/></FUNC>
          <EVENT id="s" t="0"><SET_VALUE handler="entity.state" value="1"/></EVENT></ANIMATION></ANIMATOR>)");
    Write(workDir / "assets/effects/dust.xml", R"(<EMITTER type="simple" count="3" delay="0"><CREATOR><LIFETIME val="0.2"/></CREATOR></EMITTER>)");
    Write(workDir / "assets/effects/hog_fly_effect.xml", R"(<ANIMATOR><MODEL type="part_system" id="part1">
        <EMITTER type="simple" count="4" delay="0"><SOURCE type="point" x="0" y="0"/><CREATOR><LIFETIME val="0.3"/></CREATOR></EMITTER>
        <PARTICLE geometry="sprite" texture="dot"/></MODEL></ANIMATOR>)");
    Write(workDir / "assets/effects/hog_fly.xml", R"(<ANIMATOR><MODEL type="sprite" id="entity"/>
        <ANIMATION name="move" active_func="moving"><FUNC type="2d" name="moving" handle="entity.pos" linear="true">
          <POINT t="0" x="0" y="0"/><POINT t="0.2" x="0" y="0"/></FUNC></ANIMATION></ANIMATOR>)");
    // The hidden-object panel: its slide, and task lines that fade in and out.
    Write(workDir / "assets/effects/panel_move.xml", R"(<ANIMATOR><MODEL type="vector" id="pos"/>
        <ANIMATION name="go" active_func="move"><FUNC type="2d" name="move" handle="pos"><POINT t="0" x="0" y="130"/>
          <POINT t="0.2" x="0" y="0"/></FUNC></ANIMATION>
        <ANIMATION name="back" active_func="move"><FUNC type="2d" name="move" handle="pos"><POINT t="0" x="0" y="0"/>
          <POINT t="0.2" x="0" y="130"/></FUNC></ANIMATION></ANIMATOR>)");
    for (const char* file : {"hog_task.xml", "text_task.xml"})
        Write(workDir / "assets/effects" / file, R"(<ANIMATOR><MODEL type="text" id="text" w="100" h="20"/>
            <MODEL type="text" id="counter" w="40" h="20"/>
            <MODEL type="v2_comm_handle" id="pos"><HNDLE name="text.pos"/><HNDLE name="counter.pos"/></MODEL>
            <ANIMATION name="show" active_func="f"><FUNC type="1d" name="f" handle="text.trans" linear="true">
              <POINT t="0" val="0"/><POINT t="0.2" val="1"/></FUNC></ANIMATION>
            <ANIMATION name="hide" active_func="f"><FUNC type="1d" name="f" handle="text.trans" linear="true">
              <POINT t="0" val="1"/><POINT t="0.2" val="0"/></FUNC></ANIMATION></ANIMATOR>)");
    WriteSheetFixture(workDir, "dialogs/panel",
                      {SheetPicture("back", 1024, 130, [](int, int) { return 0xFF3A2A1Au; }, 0, 0)});
}

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MakeData();
    gDevice = StartHeadlessEngine();
    gPicture = AssetManager()->GetLayers("hog/");
    CreateProfileStore();
    ProfileStore()->SetCurrentUser(kDeveloperNameDefault);
    ProfileStore()->SetString(std::string("game_mode_") + kDeveloperNameDefault, "expert");
}

void Frames(CQuest& quest, CView& view, int count)
{
    for (int frame = 0; frame < count; ++frame) {
        quest.Update(0.1f);
        view.Update(0.1f);
        if (TWindow* panel = quest.GetCurrentPanel())
            panel->Update(0.1f);
        view.DrawView();
        if (TWindow* panel = quest.GetCurrentPanel())
            panel->Draw();
        quest.DrawOverlay();
    }
}

// The names of the tasks of the definition's TASKS children.
std::vector<std::string> TaskNames(TXmlNode& definition)
{
    std::vector<std::string> names;
    TXmlNode* child = nullptr;
    definition.RestartChildren();
    while (definition.NextChild(&child)) {
        if (!child->IsName("TASKS"))
            continue;
        TXmlNode* task = nullptr;
        while (child->NextChild(&task) && names.size() < 4)
            names.push_back(task->GetAttribute("name"));
    }
    return names;
}

void Exercise(CQuest& quest, CHogView& view, const std::vector<std::string>& tasks)
{
    view.OnOpen();
    Frames(quest, view, 2);
    for (const std::string& task : tasks) {
        AddHogTask(quest, task);
        for (const TPoint& p : MouseTargets(view, 12)) {
            view.OnMouseDown(p.x, p.y);
            view.OnMouseUp(p.x, p.y);
            Frames(quest, view, 1);
        }
        quest.TakeIntoHand(std::make_unique<CEntity>("key", &view, new CVisual()));
        view.OnMouseDown(1000, 700);
        Frames(quest, view, 8);
        view.OnKey(kVkF11);
    }
    quest.FinishEffects();
    view.OnClose();
}

// Every TASKS element read whole into the task area (its tasks in slots, those
// of CASH in the reserve), then counted, thinned out and played down.
void LoadTasks(CHogView& view, TXmlNode& definition)
{
    auto& content = static_cast<CHogContent&>(*view.GetTaskContent());
    TXmlNode* child = nullptr;
    definition.RestartChildren();
    while (definition.NextChild(&child)) {
        if (!child->IsName("TASKS"))
            continue;
        content.Load(*child);
        for (const char* item : {"collect_cup", "collect_key", "collect_bell"}) {
            content.Collect("", item);
            content.RemoveItem("t1", nullptr);
            for (int frame = 0; frame < 4; ++frame)
                content.Update(0.1f);
            content.Draw();
        }
        TVec2 point;
        content.GetTaskPoint("cup", point);
        TXmlNode saved("TASKS");
        content.Save(saved);
    }
}

void SaveAndRebuild(CQuest& quest, CHogView& view)
{
    TXmlNode saved("HOG");
    view.Save(saved);
    saved.Flush();
    saved.RestartChildren();
    CHogView again(saved, &quest);
    quest.AddLoadedView(&again);
    Frames(quest, again, 2);
    TXmlNode resaved("HOG");
    again.Save(resaved);
}

void RunInput(const uint8_t* data, size_t size)
{
    TXmlNode root("file");
    if (!ReadFuzzXml(data, size, root, [](XmlNode& doc) {
            // Every top element is a hidden-object scene over the picture "hog".
            XmlNode* top = nullptr;
            while (doc.NextChild(&top))
                top->SetAttribute("name", "hog");
            UseSoundScripts(doc, kScripts, 4);
        }))
        return;
    CQuest quest;
    quest.AddAsset("hog", gPicture);
    TXmlNode* child = nullptr;
    for (int views = 0; views < 3 && root.NextChild(&child); ++views) {
        auto* view = new CHogView(*child, &quest);
        quest.AddLoadedView(view);
        FuzzReached(view->GetEntities().size());
        quest.SetCurrentView(view);
        Exercise(quest, *view, TaskNames(*child));
        SaveAndRebuild(quest, *view);
        LoadTasks(*view, *child);
        quest.SetCurrentView(nullptr);
        // Making a view current made it one of the scene's windows.
        quest.RemoveChild(view);
        delete view;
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
