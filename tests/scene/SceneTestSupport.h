#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/TLayeredImage.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/SheetFixtures.h"

// One picture of a test picture folder: a layer at (x, y) whose pixels come
// from alpha(x, y) (colour opaque grey unless the alpha says otherwise).
struct TTestPicture {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    std::function<uint8_t(int, int)> alpha = [](int, int) { return uint8_t(255); };
};

// A headless render context and asset manager in a sandbox folder, with
// helpers that write picture folders (packed with the sheet packer) and
// description files under its "assets/".
struct TSceneRig {
    // Packs the pictures, in layer order, into assets/<folder>/ and loads the
    // folder's layered picture through the asset manager.
    TLayeredImage* WritePictureFolder(const std::string& folder, const std::vector<TTestPicture>& pictures)
    {
        std::vector<SSheetInput> inputs;
        for (const TTestPicture& p : pictures)
            inputs.push_back(SheetPicture(
                p.name, p.width, p.height, [&p](int x, int y) { return uint32_t(p.alpha(x, y)) << 24 | 0x808080u; },
                p.x, p.y));
        if (!WriteSheetFixture(render.sandbox.Dir().Path(), folder, inputs))
            return nullptr;
        return render.manager->GetLayers(folder + "/");
    }

    void WriteAsset(const std::string& relative, const std::string& text)
    {
        render.sandbox.Dir().Write("assets/" + relative, text);
    }

    TRenderSandbox render;
};

#include <algorithm>
#include <map>
#include <memory>

#include <lua.hpp>

#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "engine/script/TLuaStatePool.h"
#include "engine/util/EventLog.h"
#include "engine/window/TWindowManager.h"
#include "tests/support/TNullQuest.h"
#include "views/CLift.h"
#include "views/CView.h"

// Parses XML text into a root element "file" whose children are the text's top elements.
inline void ParseXml(const std::string& text, TXmlNode& root)
{
    XmlNode doc;
    doc.Parse(text);
    doc.ToBinary(root);
    root.Flush();
}

// The view of a "VIEW" element (XML text) made the quest's loaded, current
// view, held as its child window, as a location stands in the game: for the
// scene tests' scene and for the real quest alike.
template <class TQuest>
CView* MakeCurrentView(TQuest& quest, const std::string& xml)
{
    TXmlNode root("file");
    ParseXml(xml, root);
    TXmlNode* element = nullptr;
    root.NextChild(&element);
    auto* view = new CView(*element, &quest);
    quest.AddLoadedView(view);
    quest.SetCurrentView(view);
    quest.AddChild(view);
    return view;
}

// The game scene of the scene tests, without the quest: the pictures it is
// given by name, the views it holds (the current one opened and held as its
// child window), FindEntity over the hand and those views, the held item given
// back to its view, a probe useful unless it would lead to another place, and
// the script functions the tests' scripts call: SetValue sets an entity's
// value (not in probe mode), PickObj notes in probeTaken that the click took
// the entity and logs "quest PickObj <id>", PlaySound logs "sound <name>".
class TSceneQuest : public TNullQuest {
public:
    // As the game scene does, the views no window holds go with it.
    ~TSceneQuest() override
    {
        for (CView* view : std::vector<CView*>(views))
            if (!view->GetParent())
                delete view;
    }
    void AddAsset(const std::string& name, TLayeredImage* picture) { assets[name] = picture; }
    TLayeredImage* FindAsset(const std::string& name) override
    {
        auto it = assets.find(name);
        return it == assets.end() ? nullptr : it->second;
    }
    void AddLoadedView(CView* view) { views.push_back(view); }
    // The views of "VIEW" and "LIFT" elements, held among the loaded views.
    CView* CreateView(TXmlNode& definition) override
    {
        CView* view = nullptr;
        if (definition.IsName("VIEW"))
            view = new CView(definition, this);
        else if (definition.IsName("LIFT"))
            view = new CLift(definition, this);
        if (view)
            AddLoadedView(view);
        return view;
    }
    void SetCurrentView(IView* view) override
    {
        current = SafeCast<CView>(view);
        if (!current)
            return;
        current->OnOpen();
        AddChild(current);
    }
    CView* GetCurrentView() const override { return current; }
    CView* FindLoadedView(const std::string& name) override
    {
        for (CView* view : views)
            if (view->GetName() == name)
                return view;
        return nullptr;
    }
    void ForgetView(IView* view) override
    {
        views.erase(std::remove(views.begin(), views.end(), view), views.end());
        if (current == view)
            current = nullptr;
    }
    CBaseEntity* FindEntity(const std::string& id) override
    {
        if (CBaseEntity* held = TNullQuest::FindEntity(id))
            return held;
        if (CBaseEntity* e = current ? current->FindEntity(id) : nullptr)
            return e;
        for (CView* view : views)
            if (CBaseEntity* e = view->FindEntity(id))
                return e;
        return nullptr;
    }
    void PushFromHand() override
    {
        IView* view = hand && hand->GetOwner() ? hand->GetOwner() : current;
        if (hand && view && !probeMode)
            view->AddEntity(hand.release());
    }
    bool IsProbeUseful() override { return probeLocation.empty(); }
    void PickObj(const std::string& id, const std::string&, const std::string&) override
    {
        probeTaken = "true";
        LogEvent("quest", "PickObj %s", id.c_str());
    }
    void SetValue(const std::string& id, const std::string& key, const std::string& value) override
    {
        if (CBaseEntity* e = probeMode ? nullptr : FindEntity(id))
            e->SetValue(key, value);
    }
    void PlaySound(const std::string& name) override { LogEvent("sound", "%s", name.c_str()); }

    // The three script functions, each a closure over this scene.
    void RegisterFunctions(TLuaStatePool* pool, ILuaManager* manager) override
    {
        pool->registrar = manager;
        do {
            for (const char* name : {"SetValue", "PickObj", "PlaySound"}) {
                lua_pushlightuserdata(pool->current, this);
                lua_pushstring(pool->current, name);
                lua_pushcclosure(pool->current, &TSceneQuest::Call, 2);
                lua_setfield(pool->current, LUA_GLOBALSINDEX, name);
            }
        } while (pool->NextState());
    }

private:
    static int Call(lua_State* state)
    {
        auto* scene = static_cast<TSceneQuest*>(lua_touserdata(state, lua_upvalueindex(1)));
        const std::string name = lua_tostring(state, lua_upvalueindex(2));
        std::string args[3];
        for (int i = 0; i < 3 && lua_type(state, i + 1) == LUA_TSTRING; ++i)
            args[i] = lua_tostring(state, i + 1);
        if (name == "SetValue")
            scene->SetValue(args[0], args[1], args[2]);
        else if (name == "PickObj")
            scene->PickObj(args[0], args[1], args[2]);
        else
            scene->PlaySound(args[0]);
        return 0;
    }

    std::map<std::string, TLayeredImage*> assets;
    std::vector<CView*> views;
    CView* current = nullptr;
};

// A game scene holding one view "room" over a picture folder "room":
//   back    64 x 48 at (0, 0)          the background layer, opaque
//   lower   100 x 100 at (100, 100)    opaque
//   upper   100 x 100 at (150, 100)    its left half (canvas x 150..199) transparent
//   piece   100 x 50 at (150, 75)      centred on (200, 100); texels (60, 10) alpha 30, (61, 10) alpha 31
//   hotspot 50 x 50 at (300, 300)      a layer for click areas
//   shinedoor 20 x 20 at (0, 0)        the shine layer of an entity "door"
// The scene's event log lines are collected in `log`. A test may move the
// mouse (MousePos): the rig puts it back where it was, so that the next test's
// hover tests do not start over an entity.
// Scene is the game scene: the scene tests' TSceneQuest (SceneRigs.h), or
// the quest itself for the tests of the floors above (GameRigs.h).
template <class Scene>
struct TRoomRigOf : TSceneRig {
    TRoomRigOf()
    {
        room = WritePictureFolder(
            "room", {{"back", 0, 0, 64, 48},
                     {"lower", 100, 100, 100, 100},
                     {"upper", 150, 100, 100, 100, [](int x, int) { return uint8_t(x < 50 ? 0 : 255); }},
                     {"piece", 150, 75, 100, 50,
                      [](int x, int y) { return uint8_t(y == 10 && (x == 60 || x == 61) ? 30 + x - 60 : 255); }},
                     {"hotspot", 300, 300, 50, 50},
                     {"shinedoor", 0, 0, 20, 20}});
        quest = std::make_unique<Scene>();
        quest->AddAsset("room", room);
        SetEventLogSink([this](const std::string& line) { log.push_back(line); });
    }
    ~TRoomRigOf()
    {
        SetEventLogSink(nullptr);
        quest.reset();
        MousePos = mouseBefore;
    }

    // Builds the view "room" from the children given (entity elements and the
    // like) and makes it the quest's current view, held as its child window.
    CView* LoadRoom(const std::string& children, const std::string& attributes = "type=\"base\"")
    {
        return MakeCurrentView(*quest, "<VIEW name=\"room\" " + attributes + ">" + children + "</VIEW>");
    }

    bool Logged(const std::string& line) const
    {
        for (const std::string& l : log)
            if (l == line)
                return true;
        return false;
    }

    TPoint mouseBefore = MousePos;
    TLayeredImage* room = nullptr;
    std::unique_ptr<Scene> quest;
    std::vector<std::string> log;
};
