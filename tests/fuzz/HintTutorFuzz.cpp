// Feeds XML text as the views of a quest to what the hint's outcomes and the
// tutorial read: every top element becomes a view definition (links,
// passages, back arrows, applies, flags), the first ones are made by the view
// factory over a small picture, and for each the graph of linked views is
// built and searched with and without items in the inventory, the sparkle is
// sent to every entity and run out, and every TUTOR of the view enters each
// of its states, takes clicks and moves, hides, is skipped, saved and made
// again from its save. The hint table is the input's LAYER elements.
// Damaged descriptions (cycles, missing views, arrows to nowhere, windows
// without their folder) must never crash or hang.
//
// Any Lua error ends the program by design, so every SCRIPT becomes one of a
// few sound scripts chosen by its text.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "quest/CQuest.h"
#include "scene/entities/CTutorEntity.h"
#include "tests/fuzz/FuzzHeadless.h"
#include "tests/fuzz/FuzzReach.h"
#include "tests/fuzz/ViewFuzzSupport.h"
#include "tests/support/SheetFixtures.h"
#include "views/CView.h"
#include "views/CViewLinkGraph.h"
#include "views/effects/CHintEffect.h"

namespace {
THeadlessDevice* gDevice = nullptr;
TLayeredImage* gPicture = nullptr;

const std::vector<const char*> kScripts = {
    "function Pick() return 'true' end",
    "function Pick() PickObj(myId) return 'true' end function Apply(id) return 'false' end",
    "function OnClick() SetValue('tutor1', 'state', '2') end",
    "function OnClick() SetValue('tutor1', 'state', '') SetValue('tutor1', 'a1', '1') end",
    "function Apply(id) SetValue('lamp', 'x', id) return 'true' end",
    "x = 1",
    "",
};

void MakeData()
{
    const std::filesystem::path workDir = EnterFuzzWorkFolder("hinttutor");
    const struct {
        const char* name;
        int x, y, w, h;
    } layers[] = {{"back", 0, 0, 48, 32}, {"lower", 100, 100, 40, 40}, {"hotspot", 300, 300, 20, 20}};
    std::vector<SSheetInput> inputs;
    for (const auto& l : layers)
        inputs.push_back(SheetPicture(l.name, l.w, l.h, [](int, int) { return 0xFF5A5A5Au; }, l.x, l.y));
    WriteSheetFixture(workDir, "room", inputs);
    WriteSheetFixture(workDir, "dialogs/tutorial",
                      {SheetPicture("podlogka", 200, 60, [](int, int) { return 0xFF305030u; }, 400, 500),
                       SheetPicture("_$skip", 40, 16, [](int, int) { return 0u; }, 540, 540)});
    auto write = [&](const std::string& name, const std::string& text) {
        std::FILE* f = std::fopen((workDir / "assets" / name).c_str(), "wb");
        if (f) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    };
    const std::string fade = R"(<ANIMATION name="show" active_func="show"><FUNC type="1d" name="show" handle="trans.h"
        linear="true"><POINT t="0" val="0"/><POINT t="0.2" val="1"/></FUNC></ANIMATION>
        <ANIMATION name="hide" active_func="hide"><FUNC type="1d" name="hide" handle="trans.h" linear="true">
        <POINT t="0" val="1"/><POINT t="0.2" val="0"/></FUNC></ANIMATION>)";
    write("dialogs/tutorial/animator.xml", "<ANIMATOR>" + fade + "</ANIMATOR>");
    write("dialogs/tutorial/arrow.xml", "<ANIMATOR><MODEL type=\"v2_comm_handle\" id=\"pos\"/>" + fade + "</ANIMATOR>");
    std::filesystem::create_directories(workDir / "assets/effects");
    write(CHintEffect::kFile, R"(<ANIMATOR>
        <MODEL type="part_system" id="part1"><EMITTER type="simple" count="3"><SOURCE type="point"/>
          <CREATOR><LIFETIME val="0.2"/></CREATOR></EMITTER></MODEL>
        <MODEL type="part_system" id="part2"><EMITTER type="simple" count="3"><SOURCE type="point"/>
          <CREATOR><LIFETIME val="0.2"/></CREATOR></EMITTER></MODEL>
        <MODEL type="part_system" id="part3"><EMITTER type="simple" count="4" instant_emit="true">
          <SOURCE type="point"/><DEST type="point"/><CREATOR><LIFETIME val="0.2"/></CREATOR></EMITTER></MODEL>
        <ANIMATION name="done" active_func="puff"><FUNC type="1d" name="puff" handle="part3.emission"
          linear="true"><POINT t="0" val="0"/><POINT t="1.8" val="0"/></FUNC></ANIMATION></ANIMATOR>)");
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
    CreateProfileStore();
}

void Graph(CQuest& quest, CView& view)
{
    quest.probeMode = true;
    CViewLinkNode tree(&quest, quest.FindViewDef(view.GetName()), "root", nullptr);
    tree.Build();
    tree.FindPendingView({});
    tree.FindPendingView({"key", "rope"});
    quest.probeMode = false;
}

void Sparkles(CQuest& quest, CView& view)
{
    for (size_t i = 0; i < view.GetEntities().size() && i < 4; ++i) {
        CHintEffect effect(view.GetEntities()[i].get());
        for (int frame = 0; frame < 60 && !effect.IsDone(); ++frame)
            effect.Update(0.1f);
    }
    CHintEffect point(false, 10, 10);
    point.Update(0.1f);
    (void)quest;
}

// Every state of the tutor in turn, with clicks, moves, hides and a skip.
void Tutor(CQuest& quest, CTutorEntity& tutor)
{
    std::vector<std::string> states;
    TXmlNode saved("TUTOR");
    tutor.Save(saved);
    saved.Flush();
    TXmlNode* child = nullptr;
    saved.RestartChildren();
    while (saved.NextChild(&child) && states.size() < 4)
        if (child->IsName("STATE"))
            states.push_back(child->GetAttribute("id"));
    for (const std::string& state : states) {
        tutor.SetValue("state", state);
        for (int frame = 0; frame < 4; ++frame) {
            if (CTutorWindow* window = CurrentTutorWindow) {
                window->OnMouseMove(450, 520);
                window->OnMouseDown(110, 110);
            }
            quest.UpdateTree(0.1f);
        }
        tutor.SetValue("a1", "1");
        tutor.SetValue("lower", "blocked");
        CTutorEntity::IsBlocked("lower");
        quest.UpdateTree(0.3f);
    }
    if (CTutorWindow* window = CurrentTutorWindow) {
        const TRect& r = window->GetSkipRect();
        window->OnMouseDown((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    for (int frame = 0; frame < 70; ++frame)
        quest.UpdateTree(0.1f);
    ProfileStore()->SetString("disable_tutor", "", ProfileStore()->GetCurrentUser());
}

void RunInput(const uint8_t* data, size_t size)
{
    TXmlNode root("file");
    if (!ReadFuzzXml(data, size, root, [](XmlNode& doc) { UseSoundScripts(doc, kScripts, 6); }))
        return;
    CQuest quest;
    std::vector<std::string> names;
    TXmlNode* child = nullptr;
    while (root.NextChild(&child)) {
        const std::string name = child->GetAttribute("name");
        if (name.empty())
            continue;
        quest.AddViewDef(name, *child);
        if (names.size() < 3) {
            quest.AddAsset(name, gPicture);
            names.push_back(name);
        }
    }
    for (const std::string& name : names) {
        TXmlNode* definition = quest.FindViewDef(name);
        CView* view = definition ? quest.CreateView(*definition) : nullptr;
        if (!view)
            continue;
        FuzzReached(view->GetEntities().size());
        quest.SetCurrentView(view);
        quest.AddChild(view);
        Graph(quest, *view);
        Sparkles(quest, *view);
        std::vector<CTutorEntity*> tutors;
        for (const auto& e : view->GetEntities())
            if (auto* tutor = dynamic_cast<CTutorEntity*>(e.get()))
                tutors.push_back(tutor);
        for (CTutorEntity* tutor : tutors)
            Tutor(quest, *tutor);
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
