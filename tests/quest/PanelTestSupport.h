#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/TXmlNode.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TWindowManager.h"
#include "quest/CActivePanel.h"
#include "quest/CEntityPlace.h"
#include "quest/CQuest.h"
#include "quest/IPanel.h"
#include "quest/TPanel.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "tests/scene/SceneTestSupport.h"

// A panel of the test quests: at (320, 638), 640 × 130, sliding on a slide
// file, with a strip area at (75, 45, 565, 110) unless told otherwise.
class TTestPanel : public IPanel {
public:
    explicit TTestPanel(CQuest* owner, const std::string& slideFile = "effects/panel_move.xml", bool withArea = true)
    {
        quest = owner;
        SetName("panel");
        SetRect(TRect(320, 638, 960, 768));
        UpdateRects();
        LoadMoveAnimation(slideFile);
        BuildMoveAnimation();
        shown = true;
        if (withArea) {
            auto area = std::make_unique<CActivePanel>(this);
            area->SetRect(75, 45, 565, 110);
            collectPanel = std::move(area);
        }
    }
    void Notify(const std::string&) override {}
    CActivePanel* Area() { return SafeCast<CActivePanel>(GetCollectPanel()); }
};

// A game scene whose icon sheet "icon" holds the items' pictures, with the
// test panel as its child window and current panel, the game's effect files in the sandbox and
// the log lines collected:
//   key 110 × 50, lamp 70 × 100, coin 64 × 64, gem 90 × 90 (a collector's
//   result), gem_part1..3 60 × 60, each at (0, 0).
struct TPanelRig : TSceneRig {
    TPanelRig()
    {
        for (const char* file : {"panel_move.xml", "entity_collector.xml", "item_hint.xml"})
            WriteAsset(std::string("effects/") + file,
                       ReadFileBytes(SourceDir() / "data/assets/effects" / file));
        icons = WritePictureFolder("icons", {{"key", 0, 0, 110, 50},
                                             {"lamp", 0, 0, 70, 100},
                                             {"coin", 0, 0, 64, 64},
                                             {"gem", 0, 0, 90, 90},
                                             {"gem_part1", 0, 0, 60, 60},
                                             {"gem_part2", 0, 0, 60, 60},
                                             {"gem_part3", 0, 0, 60, 60}});
        quest = std::make_unique<CQuest>();
        quest->AddAsset("icon", icons);
        panel = new TTestPanel(quest.get());
        quest->AddChild(panel);
        // The quest's strip is this panel's: what the quest gives back lands here.
        quest->SetPanels(panel, quest->GetHiddenPanel());
        area = panel->Area();
        SetEventLogSink([this](const std::string& line) { log.push_back(line); });
        CreateCursorManager();
        for (const char* mode : {"default", "apply", "hand", "lupa", "arrow_down", "six"})
            CursorManager->RegisterCursor("cursors/none.xml", mode);
        CursorManager->SetCursorMode("default");
    }
    ~TPanelRig()
    {
        SetEventLogSink(nullptr);
        quest.reset();
        DestroyCursorManager();
        MousePos = TPoint();
    }

    // An item with the picture of its layer and the values given.
    std::unique_ptr<CEntity> MakeItem(const std::string& id,
                                      const std::vector<std::pair<std::string, std::string>>& values = {},
                                      const std::string& layer = "")
    {
        auto* visual = new CVisual();
        visual->ResetAnimator();
        quest->SetVisualIcon(visual, layer.empty() ? id : layer, "", false);
        auto item = std::make_unique<CEntity>(id, nullptr, visual);
        for (const auto& [key, value] : values)
            item->SetValue(key, value);
        return item;
    }

    // Into the strip as the quest's AddItem does it: a place, then the item into it.
    CEntity* Add(std::unique_ptr<CEntity> item)
    {
        CEntity* raw = item.get();
        if (!area->AddItem(raw) || !area->ReturnToPlace(item))
            return nullptr;
        return raw;
    }
    CEntity* Add(const std::string& id, const std::vector<std::pair<std::string, std::string>>& values = {})
    {
        return Add(MakeItem(id, values));
    }

    CEntityPlace* Place(const std::string& name) { return SafeCast<CEntityPlace>(area->FindPlace(name)); }

    // The view of that element (XML text) made the quest's current location.
    CView* AddLocation(const std::string& xml)
    {
        return MakeCurrentView(*quest, xml);
    }

    // The canvas point of an area point (the panel does not move in these tests).
    static TPoint Canvas(int x, int y) { return TPoint(x + 320, y + 638); }
    // The mouse moves to an area point: the global mouse and the area's handler.
    void MoveMouse(int x, int y)
    {
        MousePos = Canvas(x, y);
        area->OnMouseMove(x, y);
    }
    void Frames(float seconds, float frame = 0.02f)
    {
        for (float t = 0; t < seconds - 1e-4f; t += frame)
            panel->Update(frame);
    }
    bool Logged(const std::string& line) const
    {
        for (const std::string& l : log)
            if (l == line)
                return true;
        return false;
    }

    TLayeredImage* icons = nullptr;
    std::unique_ptr<CQuest> quest;
    TTestPanel* panel = nullptr;
    CActivePanel* area = nullptr;
    std::vector<std::string> log;
};
