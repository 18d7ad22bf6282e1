#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/window/TWindowManager.h"
#include "quest/CHiddenPanel.h"
#include "quest/CHogContent.h"
#include "quest/CQuest.h"
#include "scene/SceneModels.h"
#include "scene/entities/CHogItem.h"
#include "tests/views/ViewTestSupport.h"
#include "views/CHogView.h"
#include "views/effects/CEntityMover.h"

// A hidden-object scene "hog" over a picture folder "hog":
//   back  64 x 48 at (0, 0)
//   cup   40 x 40 at (100, 100)     centre (120, 120)
//   key   40 x 40 at (300, 100)     centre (320, 120)
//   lamp  40 x 40 at (500, 100)     centre (520, 120)
// with the effects files the road needs: the fold ("effects/hog.xml": "done"
// starts the fold at once and folds in 0.5 s), the trail
// ("effects/hog_fly_effect.xml", its emitter making `trail` particles) and
// the mover flights (0.5 s), and the game's hidden-object panel (its slide
// file, a picture "back" of 1024 x 130 and the task lines' files), which is
// the scene's current panel for the view. The scene's event log lines are
// collected in `log`.
struct THogRig : TSceneRig {
    explicit THogRig(int trail = 10)
    {
        InstallSceneModels();
        render.WritePng("dot.png", 8, 8, [](int, int) { return 0xFFFFFFFFu; });
        picture = WritePictureFolder("hog", {{"back", 0, 0, 64, 48},
                                             {"cup", 100, 100, 40, 40},
                                             {"key", 300, 100, 40, 40},
                                             {"lamp", 500, 100, 40, 40}});
        WriteAsset("effects/hog_dust.xml", R"(<EMITTER type="simple" count="5" delay="0">
            <CREATOR><LIFETIME val="0.2"/></CREATOR></EMITTER>)");
        WriteAsset("effects/hog.xml", R"(<ANIMATOR>
            <MODEL type="hog_sprite" id="entity" particle_texture="dot" emiter_script="effects/hog_dust.xml"/>
            <MODEL type="sprite" id="part4" texture="dot"/>
            <MODEL type="sprite" id="part5" texture="dot"/>
            <ANIMATION name="done" active_func="fold">
              <FUNC type="1d" name="fold" handle="entity.progress" linear="true">
                <POINT t="0" val="0"/><POINT t="0.5" val="1"/></FUNC>
              <EVENT id="start" t="0"><SET_VALUE handler="entity.state" value="1"/></EVENT>
            </ANIMATION></ANIMATOR>)");
        WriteAsset("effects/hog_fly_effect.xml",
                   R"(<ANIMATOR><MODEL type="part_system" id="part1">
            <EMITTER type="simple" count=")" +
                       std::to_string(trail) + R"(" delay="0" once="false">
              <SOURCE type="point" x="0" y="0"/><CREATOR><LIFETIME val="0.4"/></CREATOR></EMITTER>
            <PARTICLE geometry="sprite" texture="dot"/></MODEL></ANIMATOR>)");
        for (const char* file : {"effects/hog_fly.xml", "effects/entity_fly.xml", "effects/diary_fly.xml"})
            WriteAsset(file, R"(<ANIMATOR>
            <MODEL type="sprite" id="entity" texture="dot"/>
            <MODEL type="vector" id="pos"/>
            <ANIMATION name="move" active_func="moving">
              <FUNC type="2d" name="moving" handle="entity.pos" linear="true">
                <POINT t="0" x="0" y="0"/><POINT t="0.5" x="0" y="0"/></FUNC>
              <FUNC type="1d" name="scaling" handle="entity.scale" linear="true">
                <POINT t="0" val="1"/><POINT t="0.5" val="1"/></FUNC>
              <FUNC type="1d" name="fade" handle="entity.trans" linear="true">
                <POINT t="0" val="1"/><POINT t="0.5" val="0.5"/></FUNC>
            </ANIMATION></ANIMATOR>)");
        for (const char* file : {"panel_move.xml", "hog_task.xml", "text_task.xml"})
            WriteAsset(std::string("effects/") + file, ReadFileBytes(SourceDir() / "data/assets/effects" / file));
        WritePictureFolder("dialogs/panel", {{"back", 0, 0, 1024, 130}});
        quest = std::make_unique<CQuest>();
        quest->AddAsset("hog", picture);
        panel = quest->GetHiddenPanel();
        SetEventLogSink([this](const std::string& line) { log.push_back(line); });
    }
    ~THogRig()
    {
        SetEventLogSink(nullptr);
        quest.reset();
        MousePos = TPoint();
    }

    // Builds the HOG view "hog" from its children and attributes and makes it
    // the current view (SetCurrentView opens it and makes it a child window).
    CHogView* Load(const std::string& children, const std::string& attributes = "")
    {
        TXmlNode root("file");
        ParseXml("<HOG name=\"hog\" type=\"base\" " + attributes + ">" + children + "</HOG>", root);
        TXmlNode* element = nullptr;
        root.NextChild(&element);
        CView* view = quest->CreateView(*element);
        quest->SetCurrentView(view);
        return SafeCast<CHogView>(view);
    }

    CHogItem* Item(const std::string& id) const
    {
        CView* view = quest->GetCurrentView();
        return view ? SafeCast<CHogItem>(view->FindEntity(id)) : nullptr;
    }

    // One frame of the scene: the quest's effects, the view, then the panel.
    void Frame(float dt = 0.05f)
    {
        quest->Update(dt);
        if (CView* view = quest->GetCurrentView())
            view->Update(dt);
        panel->Update(dt);
    }
    void Run(float seconds, float dt = 0.05f)
    {
        for (float t = 0; t < seconds; t += dt)
            Frame(dt);
    }

    int Count(const std::string& line) const
    {
        int n = 0;
        for (const std::string& l : log)
            n += l == line;
        return n;
    }

    TLayeredImage* picture = nullptr;
    std::unique_ptr<CQuest> quest;
    CHiddenPanel* panel = nullptr;
    std::vector<std::string> log;
};

// The task area of a view of the game scene: the quest makes a CHogContent.
inline CHogContent* TaskArea(const CHogView& view) { return static_cast<CHogContent*>(view.GetTaskContent()); }

// Three items of the task "t1" (cup, key, lamp) found by a HEAP task of three.
inline const char* kThreeItems =
    R"(<TASKS><HEAP name="t1" count="3"/></TASKS>)"
    R"(<HOG id="cup" hog="t1" effect="hide" defModel="cup"/>)"
    R"(<HOG id="key" hog="t1" effect="hide" defModel="key"/>)"
    R"(<HOG id="lamp" hog="t1" effect="hide" defModel="lamp"/>)";
