#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/SheetFixtures.h"
#include "engine/assets/TLayeredImage.h"
#include "tests/engine/render/RenderTestSupport.h"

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

#include <memory>

#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/window/TWindowManager.h"
#include "quest/CQuest.h"
#include "views/CView.h"

// Parses XML text into a root element "file" whose children are the text's top elements.
inline void ParseXml(const std::string& text, TXmlNode& root)
{
    XmlNode doc;
    doc.Parse(text);
    doc.ToBinary(root);
    root.Flush();
}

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
struct TRoomRig : TSceneRig {
    TRoomRig()
    {
        room = WritePictureFolder(
            "room", {{"back", 0, 0, 64, 48},
                     {"lower", 100, 100, 100, 100},
                     {"upper", 150, 100, 100, 100, [](int x, int) { return uint8_t(x < 50 ? 0 : 255); }},
                     {"piece", 150, 75, 100, 50,
                      [](int x, int y) { return uint8_t(y == 10 && (x == 60 || x == 61) ? 30 + x - 60 : 255); }},
                     {"hotspot", 300, 300, 50, 50},
                     {"shinedoor", 0, 0, 20, 20}});
        quest = std::make_unique<CQuest>();
        quest->AddAsset("room", room);
        SetEventLogSink([this](const std::string& line) { log.push_back(line); });
    }
    ~TRoomRig()
    {
        SetEventLogSink(nullptr);
        quest.reset();
        MousePos = mouseBefore;
    }

    // Builds the view "room" from the children given (entity elements and the
    // like) and makes it the quest's current view, held as its child window.
    CView* LoadRoom(const std::string& children, const std::string& attributes = "type=\"base\"")
    {
        TXmlNode root("file");
        ParseXml("<VIEW name=\"room\" " + attributes + ">" + children + "</VIEW>", root);
        TXmlNode* element = nullptr;
        root.NextChild(&element);
        auto* view = new CView(*element, quest.get());
        quest->AddLoadedView(view);
        quest->SetCurrentView(view);
        quest->AddChild(view);
        return view;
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
    std::unique_ptr<CQuest> quest;
    std::vector<std::string> log;
};
